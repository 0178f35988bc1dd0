#include "log_viewer_ledger.h"

#include "check_summary.h"
#include "number_source.h"

namespace vexo::forms {

LogViewerLedger OpenLogViewerLedger(const std::string& application) {
    LogViewerLedger ledger;
    ledger.void_number = [application](const std::string& number, const std::string& reason) {
        OpenNumberSource()->Void(number, reason, application);
    };
    ledger.check_summary = [] { return CheckSummaryText(OpenNumberSource()->Check()); };
    return ledger;
}

}  // namespace vexo::forms
