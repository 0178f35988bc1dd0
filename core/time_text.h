#pragma once

#include <string>

#include "platform.h"

namespace vexo {

// The times as Vexo's files write them: "yyyy-mm-dd hh:nn:ss" (local, the log and the
// journal) and "yyyy-mm-ddThh:nn:ssZ" (UTC, the journal).
std::string FormatLogTime(const LocalTime& t);
std::string FormatUtcTime(const LocalTime& t);

}  // namespace vexo
