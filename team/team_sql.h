#pragma once

// What the store's parts share: the range's columns as they are read, and the transaction
// that rolls back unless committed. Inside team/ only.
#include <string>
#include <vector>

#include "odbc.h"
#include "team_store.h"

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

// Autocommit off for its lifetime; rolls back unless Commit() was reached.
class Transaction {
public:
    explicit Transaction(odbc::Connection& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    odbc::Connection& db_;
    bool done_ = false;
};

}  // namespace vexo::team
