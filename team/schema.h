#pragma once

#include <string>
#include <vector>

#include "team_store.h"

namespace vexo::team {

// The two tables of a team database, one statement each, for `vexo team init`.
std::vector<std::string> CreateTableStatements(Dialect dialect);

// The log's indexes for the log viewer's orders: each sortable column with the counter after
// it, under the range, so that a page in any order is read from an index, not sorted.
struct LogIndex {
    std::string name;
    std::string create;  // the CREATE INDEX statement
};
std::vector<LogIndex> LogIndexes();

}  // namespace vexo::team
