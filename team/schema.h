#pragma once

#include <string>
#include <vector>

#include "team_store.h"

namespace vexo::team {

// The two tables of a team database, one statement each, for `vexo team init`.
std::vector<std::string> CreateTableStatements(Dialect dialect);

}  // namespace vexo::team
