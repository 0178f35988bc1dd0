#pragma once

#include <functional>
#include <optional>
#include <string>

#include "log_rows.h"

namespace vexo::forms {

// What the log viewer asks of the journal: void a number, the check summary, the numbers
// voided so far. Each member may be empty, and its button is then disabled. Failures throw
// vexo::Error with a German message.
struct LogViewerLedger {
    std::function<void(const std::string& number, const std::string& reason)> void_number;
    std::function<std::string()> check_summary;
    std::function<VoidedNumbers()> voided;
};

// The journal of this PC's number source, as the log viewer uses it; voids are recorded as
// made in `application` (e.g. "Excel 12.0").
LogViewerLedger OpenLogViewerLedger(const std::string& application);

// "Prüfen": the check's report, or nullopt after a refusal (no journal to read, team mode
// without one) has been shown as an error message; the viewer stays open either way.
std::optional<std::string> CheckSummaryOrRefusal(const LogViewerLedger& ledger);

}  // namespace vexo::forms
