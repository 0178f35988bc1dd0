#pragma once

// Number ranges: "Standard" (the keys of [Optionen] and [Zaehler], as always) and further
// named ranges, each with its own format, counter and restart rule, in "vexo.ini".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "number_format.h"
#include "platform.h"
#include "settings.h"
#include "standard_range.h"

namespace vexo {

// The largest counter a user may set, as in the options dialog.
inline constexpr int32_t kMaxRangeCounter = 99999999;

// When the counter starts again at its first value: with the first number of a new period,
// decided by the date the number carries.
enum class Restart : int32_t { Never = 0, Yearly = 1, Monthly = 2 };

struct Range {
    std::string name = kStandardRange;
    NumberFormat format;
    int32_t next_counter = 1;
    Restart restart = Restart::Never;
    int32_t start = 1;   // the first counter of each period
    std::string period;  // the period next_counter belongs to; empty: not yet known
    bool active = true;
};

// Range names compare without regard to case (ASCII), as the sections of vexo.ini do.
bool SameRangeName(std::string_view a, std::string_view b);

// "nie", "jährlich", "monatlich"; the command line's words are "never", "yearly", "monthly".
std::string_view RestartText(Restart rule);
std::string_view RestartWord(Restart rule);
std::optional<Restart> RestartOfWord(std::string_view word);

// The period a number dated `date` belongs to under `rule`: "" (never), "2027", "2027-01".
std::string PeriodOf(Restart rule, const LocalTime& date);

// Whether a stored counter of `stored` period starts again for a number of `current` period:
// only moving forward, and never when the stored period is not known yet.
bool RestartsIn(const std::string& stored, const std::string& current);

// Why `range`'s rule could repeat numbers (German), or empty: a yearly restart needs the year
// in the date part, a monthly one year and month; a one-digit year repeats after ten years.
std::string RuleProblem(const Range& range);

// Why `range` cannot be stored (German), or empty: its rule, its counters, or "Standard"
// deactivated.
std::string RangeProblem(const Range& range);

// Why `name` cannot name a new range (German), or empty.
std::string NameProblem(const Settings& settings, std::string_view name);
// The same beside the ranges named `existing` (wherever they are kept).
std::string NameProblem(const std::vector<std::string>& existing, std::string_view name);

// The names of all ranges, "Standard" first, in the order they were added.
std::vector<std::string> RangeNames(const Settings& settings);
// The stored range (names compare without regard to case); nullopt for an unknown name.
std::optional<Range> ReadRange(const Settings& settings, std::string_view name);
std::vector<Range> ReadRanges(const Settings& settings);
// Stores every field of `range`; a new name is added to the list of ranges.
void WriteRange(Settings& settings, const Range& range);

// The counter as an issue of `range` reads it: 1 when absent, else refused (vexo::Error) unless
// a whole number from 1 to the largest.
int32_t ReadStrictCounter(const Settings& settings, std::string_view range);

// Stores the counter after an issue of `range`, with its period when the range restarts.
void WriteNextCounter(Settings& settings, std::string_view range, int64_t counter,
                      const std::string& period);

std::string InactiveRangeMessage(const std::string& name);
// The message for a number that range `issuing` composed and range `issued_in` issued before,
// on `when` ("yyyy-mm-dd hh:nn:ss"): two ranges that form the same numbers.
std::string SharedNumberMessage(const std::string& number, const std::string& issued_in,
                                const std::string& issuing, const std::string& when);
// The message for an unknown range name.
std::string UnknownRangeMessage(const Settings& settings, std::string_view name);
std::string UnknownRangeMessage(const std::vector<std::string>& names, std::string_view name);

}  // namespace vexo
