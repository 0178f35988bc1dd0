#pragma once

// What the store's parts share: the range's columns as they are read. Inside team/ only.
#include <string>
#include <vector>

#include "connection.h"
#include "odbc.h"
#include "ranges.h"

namespace vexo::team {

inline constexpr char kRangeColumns[] =
    "name, text_before, prefix, sep, text_after, padding, leading_text, next_counter";
inline const std::vector<odbc::Column> kRangeKinds = {
    odbc::Column::Text, odbc::Column::Text,    odbc::Column::Integer, odbc::Column::Integer,
    odbc::Column::Text, odbc::Column::Integer, odbc::Column::Integer, odbc::Column::Integer};

// The rule columns after kRangeColumns, where the table has them.
inline constexpr char kRangeRuleColumns[] = ", restart_rule, first_counter, counter_period, active";
inline const std::vector<odbc::Column> kRangeRuleKinds = {
    odbc::Column::Integer, odbc::Column::Integer, odbc::Column::Text, odbc::Column::Integer};
// The kinds of RangeColumns(), with or without the rules.
std::vector<odbc::Column> RangeKinds(bool rules);

// A row read as RangeColumns() (`rules`: with the rule columns; without them the range has
// no rule).
Range ToRange(const odbc::Row& row, bool rules);
// The rule columns' values for an UPDATE or INSERT, in kRangeRuleColumns' order.
std::vector<odbc::Value> RuleValues(const Range& range);

// The range table's columns as this database has them.
std::string RangeColumns(TeamConnection& connection);

}  // namespace vexo::team
