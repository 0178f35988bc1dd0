#include "log_viewer_ledger.h"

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
