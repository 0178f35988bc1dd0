#pragma once

#include <string>
#include <vector>

namespace vexo::tool {

// "vexo team ...": setting up and testing the team database and this PC's connection.
int RunTeamCommand(const std::vector<std::string>& args);

// "next", "draw" and "log" against the team database when vexo.ini names one; -1 when team
// mode is off, so the caller works on the local files as always.
int RunInTeamMode(const std::vector<std::string>& args);

}  // namespace vexo::tool
