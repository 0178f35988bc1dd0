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

Range ToRange(const odbc::Row& row);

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
