#pragma once

// Section "Team" of vexo.ini: which database and range this PC numbers from.
#include <optional>
#include <string>

#include "settings_keys.h"

namespace vexo::team {

struct TeamConfig {
    std::string connection;  // ODBC connection string
    std::string range;       // name of this PC's number range
    bool by_policy = false;  // the connection is the administrator's policy, not vexo.ini's
};

inline constexpr const auto& kDefaultRange = kDefaultTeamRange;

// The team settings: each policy value over its key in vexo.ini; nullopt when neither sets
// "Connection".
std::optional<TeamConfig> ReadTeamConfig();
// Stores both keys at once.
void WriteTeamConfig(const TeamConfig& config);

}  // namespace vexo::team
