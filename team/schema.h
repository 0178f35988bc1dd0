#pragma once

#include <string>
#include <vector>

#include "team_store.h"

namespace vexo::team {

// The tables of a team database, one statement each, for `vexo team init`.
struct Table {
    std::string name;
    std::string create;
};
std::vector<Table> CreateTableStatements(Dialect dialect);

// The log's indexes for the log viewer's orders: each sortable column with the counter after
// it, under the range, so that a page in any order is read from an index, not sorted.
struct LogIndex {
    std::string name;
    std::string create;  // the CREATE INDEX statement
};
std::vector<LogIndex> LogIndexes();
const LogIndex& JournalNumberIndex();

// The PCs' role, "vexo_issuer", and its least rights: on the journal SELECT and INSERT only.
std::string CreateRoleStatement(Dialect dialect);
std::vector<std::string> GrantStatements(Dialect dialect);

}  // namespace vexo::team
