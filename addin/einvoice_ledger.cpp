#include "einvoice_ledger.h"

#include <cstdio>

#include "einvoice_issue.h"
#include "error.h"
#include "files.h"
#include "host_state.h"
#include "number_source.h"
#include "platform.h"
#include "ranges.h"
#include "save_paths.h"
#include "sha256.h"
#include "time_text.h"

namespace vexo {
namespace {

// The e-invoice of a number "Einfügen" issued: checked over the seller settings, bound to the
// number in the ledger (files or team), then written beside the document.
class SourceLedger : public EInvoiceLedger {
public:
    SourceLedger() : source_(OpenNumberSource()) {}

    std::vector<einvoice::Problem> Check(const std::string& json) override {
        return Prepare(json).Problems();
    }

    Result Write(const std::string& json, const std::string& number, const std::string& folder,
                 const std::string& replace_reason,
                 const std::optional<std::string>& pdf) override {
        einvoice::Prepared prepared = Prepare(json);
        if (!prepared.Ok()) throw Error(prepared.ProblemsText());
        // The number is looked up across the store, whichever range issued it.
        EInvoiceRequest request;
        request.number = number;
        request.folder = folder;
        request.replace = !replace_reason.empty();
        request.reason = replace_reason;
        request.application = HostAppName(HostKind) + HostVersion;
        request.pdf = pdf;
        request.again = [](const std::string&) {
            return std::string(
                "Klicken Sie erneut auf \"E-Rechnung\", sobald der Ordner beschreibbar ist.");
        };
        Result result;
        EInvoiceIssued issued;
        try {
            issued = IssueEInvoice(*source_, prepared, request);
        } catch (const ReplacementRefused& changed) {
            // Changed content: the user gives the reason, and the binding decides again.
            result.outcome = Outcome::Replacement;
            result.message = "festgehalten am " + FormatLogTime(changed.earlier.local_time) +
                             " als " + changed.earlier.file +
                             "; der Inhalt im Dokument weicht davon ab.";
            return result;
        }
        result.path = issued.path;
        result.pdf_path = issued.pdf_path;
        result.outcome = issued.again ? Outcome::Again : Outcome::Written;
        return result;
    }

private:
    einvoice::Prepared Prepare(const std::string& json) {
        return PrepareEInvoice(*source_, json, DefaultProfile());
    }

    std::unique_ptr<NumberSource> source_;
};

}  // namespace

std::unique_ptr<EInvoiceLedger> OpenEInvoiceLedger() {
    return std::make_unique<SourceLedger>();
}

}  // namespace vexo
