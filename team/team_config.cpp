// Section "Team" of vexo.ini: which database and range this PC numbers from.
#include "team_config.h"
#include "error.h"
#include "policy.h"
#include "settings.h"
#include "text.h"

namespace vexo::team {
std::optional<TeamConfig> ReadTeamConfig() {
    Settings s = Settings::Load();
    TeamConfig config;
    config.connection = policy::Value(policy::kConnection);
    config.by_policy = !config.connection.empty();
    if (!config.by_policy) config.connection = Trim(s.Get(setting::kTeamConnection));
    if (config.connection.empty()) return std::nullopt;
    config.range = policy::Value(policy::kRange);
    if (config.range.empty()) config.range = Trim(s.Get(setting::kTeamRange));
    if (config.range.empty()) config.range = kDefaultRange;
    return config;
}

void WriteTeamConfig(const TeamConfig& config) {
    UpdateSettings([&](Settings& s) {
        s.Set(setting::kTeamConnection, config.connection);
        s.Set(setting::kTeamRange, config.range);
    });
}

}  // namespace vexo::team
