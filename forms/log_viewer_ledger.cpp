#include "log_viewer_ledger.h"

#include "credit_note.h"
#include "error.h"
#include "journal_check.h"
#include "number_source.h"
#include "platform.h"

namespace vexo::forms {

LogViewerLedger OpenLogViewerLedger(const std::string& application) {
    LogViewerLedger ledger;
    ledger.void_number = [application](const std::string& number, const std::string& reason) {
        OpenNumberSource()->Void(number, reason, application);
    };
    ledger.check_summary = [] { return journal::FormatReport(OpenNumberSource()->Check()); };
    ledger.voided = [] { return OpenNumberSource()->ReadVoidedNumbers(); };
    ledger.carries_einvoice = [](const std::string& number) {
        return CarriesEInvoice(*OpenNumberSource(), number);
    };
    ledger.ranges = [] { return OpenNumberSource()->ReadRanges(); };
    ledger.cancel_einvoice = [application](const std::string& number, const std::string& range,
                                           const std::string& reason, const std::string& folder) {
        CreditNoteRequest r;
        r.number = number;
        r.range = range;
        r.reason = reason;
        r.folder = folder;
        r.application = application;
        return CancelEInvoice(*OpenNumberSource(), r).path;
    };
    return ledger;
}

std::optional<std::string> CheckSummaryOrRefusal(const LogViewerLedger& ledger) {
    try {
        return ledger.check_summary();
    } catch (const Error& refused) {
        CurrentPlatform().ShowMessage(refused.what(), MessageKind::Error);
        return std::nullopt;
    }
}

}  // namespace vexo::forms
