#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "log_rows.h"
#include "ranges.h"

namespace vexo::forms {

// What the log viewer asks of the journal: void a number, the check summary, the numbers
// voided so far; for a number that carries an e-invoice, the credit note that cancels it in
// place of the void. Each member may be empty, and its button is then disabled (without the
// credit note's members "Stornieren..." only voids). Failures throw vexo::Error with a German
// message.
struct LogViewerLedger {
    std::function<void(const std::string& number, const std::string& reason)> void_number;
    std::function<std::string()> check_summary;
    std::function<VoidedNumbers()> voided;
    std::function<bool(const std::string& number)> carries_einvoice;
    // The ranges the credit note may draw from.
    std::function<std::vector<Range>()> ranges;
    // The credit note's path.
    std::function<std::string(const std::string& number, const std::string& range,
                              const std::string& reason, const std::string& folder)>
        cancel_einvoice;
};

// The journal of this PC's number source, as the log viewer uses it; voids are recorded as
// made in `application` (e.g. "Excel 12.0").
LogViewerLedger OpenLogViewerLedger(const std::string& application);

// "Prüfen": the check's report, or nullopt after a refusal (no journal to read, team mode
// without one) has been shown as an error message; the viewer stays open either way.
std::optional<std::string> CheckSummaryOrRefusal(const LogViewerLedger& ledger);

}  // namespace vexo::forms
