#pragma once

#include <string>
#include <vector>

namespace vexo::tool {

// "vexo team ...": setting up and testing the team database and this PC's connection.
int RunTeamCommand(const std::vector<std::string>& args);

// "log" of the team database when vexo.ini names one; -1 otherwise, so the caller shows the
// local file. Numbers come from the number source, which chooses the team itself.
int RunInTeamMode(const std::vector<std::string>& args);

}  // namespace vexo::tool
