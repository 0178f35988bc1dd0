#pragma once

#include <string>
#include <vector>

namespace vexo::tool {

inline constexpr const char* kRangeHelp =
    "Aufruf: vexo range add NAME [OPTIONEN]\n"
    "       vexo range set NAME [OPTIONEN]\n"
    "Legt den Nummernbereich NAME an oder ändert ihn.\n"
    "\n"
    "Optionen:\n"
    "  --text-before TEXT   Text vor der Nummer\n"
    "  --date-part TEIL     none, JJJJ, JJ, JJJJ/MM, JJ/MM, MM/JJJJ, MM/JJ, J, J/M, J/MM,\n"
    "                       M/J, MM/J\n"
    "  --separator ZEICHEN  none, space, -, /, . (steht nur im Datumsteil)\n"
    "  --text-after TEXT    Text nach dem Datumsteil\n"
    "  --digits N           Stellen des Zählers, 1 bis 8\n"
    "  --counter-first      Zähler vor dem Text (--text-first: Text vorn)\n"
    "  --start N            erster Zähler jedes Zeitraums (Vorgabe 1)\n"
    "  --restart REGEL      never, yearly, monthly\n"
    "  --counter N          nächster Zähler\n"
    "  --inactive           Bereich deaktivieren (--active: wieder aktivieren)\n";

// "vexo ranges": the table of ranges (name, next number, restart rule, active).
int ListRanges(const std::vector<std::string>& args);

// "vexo range add NAME [options]" and "vexo range set NAME [options]".
int RunRangeCommand(const std::vector<std::string>& args);

// Takes "--range NAME" out of `args` into `range` (left as it is when absent); what is wrong
// when the option has no value, else empty.
std::string TakeRangeOption(std::vector<std::string>& args, std::string& range);

// Prints rows as columns two blanks apart; the first row is the header.
void PrintTable(const std::vector<std::vector<std::string>>& rows);

}  // namespace vexo::tool
