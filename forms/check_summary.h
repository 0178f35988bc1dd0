#pragma once

#include <string>

#include "journal.h"

namespace vexo::forms {

// The check of the journal as the log viewer's "Prüfen" shows it: German, one fact per line
// (LF), the verdict last.
std::string CheckSummaryText(const journal::CheckReport& report);

}  // namespace vexo::forms
