#pragma once

// Setting up a PC and a database: the checks and the test that `vexo team connect` and the
// connection dialog share, leaving team mode, the tables' SQL.
#include <optional>
#include <string>

#include "connection.h"
#include "team_config.h"

namespace vexo::team {

// The DDL and grants for a new team database, per dialect ("postgresql", "sqlserver").
std::string SchemaSql(Dialect dialect);

// Refuses (vexo::Error) a connection string that carries a password ("PWD=", "Password="):
// vexo.ini stores none.
void RefusePassword(const std::string& connection);

// Refuses (vexo::Error) to change this PC's team connection where a policy sets it.
void RefuseWherePolicySets(const std::optional<TeamConfig>& current);

// What leaving team mode risks; the dialog and "vexo team off" ask before they go on.
extern const char kLeaveWarning[];

// Switches team mode off in vexo.ini. First, when the server answers, the local counter is
// raised above the highest number of the team's range. Returns what was done, in German.
std::string LeaveTeamMode(const TeamConfig& config);

// "Verbindung testen": connects and says in German what the connection reaches (tables and
// range there or not, the next number). Throws vexo::Error with the reason when it cannot.
std::string TestConnection(const TeamConfig& config);

}  // namespace vexo::team
