#pragma once

// The journal table's rows as the core's journal entries. Inside team/ only.
#include <string>
#include <vector>

#include "journal.h"
#include "odbc.h"

namespace vexo::team {

inline constexpr char kJournalColumns[] =
    "range_name, sequence_no, kind, number, counter, local_time, utc_time, application, "
    "user_login, machine, reason, refers_to, hash";

const std::vector<odbc::Column>& JournalKinds();
// The columns with the entry's period after them, where the table has it (a database set up
// before ranges had rules lacks it until `vexo team init`).
std::string JournalColumns(bool period);
std::vector<odbc::Column> JournalKinds(bool period);
std::string JournalPlaceholders(bool period);
// Throws vexo::Error for a kind text the journal does not know (a row written by hand). A row
// with the period column after the others carries the entry's period.
journal::Entry ToEntry(const odbc::Row& row);
std::vector<odbc::Value> ToValues(const journal::Entry& entry, bool period = false);

// The last entry of a range's chain: its sequence and hash (0 and the anchor when empty).
struct ChainHead {
    int64_t sequence = 0;
    std::string hash = journal::kFirstPreviousHash;
};

}  // namespace vexo::team
