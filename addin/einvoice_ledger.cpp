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
        // The range that issued it: the files look in every range, the team in one.
        std::string range = kStandardRange;
        NumberRecord record = source_->LookUpNumber(range, number);
        if (!record.issued) {
            for (const Range& r : source_->ReadRanges()) {
                if (r.name == kStandardRange) continue;
                NumberRecord other = source_->LookUpNumber(r.name, number);
                if (other.issued) {
                    range = r.name;
                    record = other;
                    break;
                }
            }
        }
        EInvoiceRequest request;
        request.range = range;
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
        // Changed content asks before anything is bound: the user gives the reason.
        EInvoiceToBind probe;
        probe.number = number;
        probe.xml = EInvoiceXml(prepared, record, number);
        probe.replace = request.replace;
        probe.reason = replace_reason;
        const std::string sha = Sha256Hex(probe.xml);
        Result result;
        if (!probe.replace && record.issued && !record.voided && !record.einvoices.empty() &&
            record.einvoices.back().file_sha256 != sha) {
            const journal::Entry& earlier = record.einvoices.back();
            result.outcome = Outcome::Replacement;
            result.message = "festgehalten am " + FormatLogTime(earlier.local_time) + " als " +
                             earlier.file + "; der Inhalt im Dokument weicht davon ab.";
            return result;
        }
        CheckBinding(record, probe, sha);
        EInvoiceIssued issued = IssueEInvoice(*source_, prepared, request);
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
