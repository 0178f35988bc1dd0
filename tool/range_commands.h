#pragma once

#include <string>
#include <vector>

namespace vexo::tool {

// "vexo ranges": the table of ranges (name, next number, restart rule, active).
int ListRanges(const std::vector<std::string>& args);

// "vexo range add NAME [options]" and "vexo range set NAME [options]".
int RunRangeCommand(const std::vector<std::string>& args);

// Takes "--range NAME" out of `args`; "Standard" when absent. False (after a message) when
// the option has no value.
bool TakeRangeOption(std::vector<std::string>& args, std::string& range);

// Prints rows as columns two blanks apart; the first row is the header.
void PrintTable(const std::vector<std::vector<std::string>>& rows);

}  // namespace vexo::tool
