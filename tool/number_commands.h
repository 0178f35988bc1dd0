#pragma once

#include "command_line.h"

namespace vexo::tool {

// The answer of `vexo log` where there is no log yet.
inline constexpr char kNoLogYet[] = "Es gibt noch kein Logfile ({log}).";

// The commands on the numbers and their record: next, draw, log, check, void, export.
int Next(const Invocation& call);
int Draw(const Invocation& call);
int Log(const Invocation& call);
int Check(const Invocation& call);
int Void(const Invocation& call);
int Export(const Invocation& call);

// An option's value that must be a date (TT.MM.JJJJ or JJJJ-MM-TT).
std::string CheckDate(const std::string& option, const std::string& value);

// Prints rows as columns two blanks apart, each at least as wide as `widths` says; the first
// row is the header. Returns the widths used, for the rows of a next page.
std::vector<size_t> PrintTable(const std::vector<std::vector<std::string>>& rows,
                               std::vector<size_t> widths = {});

}  // namespace vexo::tool
