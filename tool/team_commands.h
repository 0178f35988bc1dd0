#pragma once

#include "command_line.h"

namespace vexo::tool {

// "vexo team ...": setting up and testing the team database and this PC's connection.
int TeamConnect(const Invocation& call);
int TeamTest(const Invocation& call);
int TeamInit(const Invocation& call);
int TeamMigrate(const Invocation& call);
int TeamOff(const Invocation& call);
int TeamSql(const Invocation& call);

}  // namespace vexo::tool
