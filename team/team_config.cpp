// Section "Team" of vexo.ini: which database and range this PC numbers from.
#include "team_config.h"
#include "error.h"
#include "policy.h"
#include "settings.h"

namespace vexo::team {
namespace {

std::string Trim(std::string s) {
    const char* blanks = " \t";
    s.erase(0, s.find_first_not_of(blanks));
    s.erase(s.find_last_not_of(blanks) + 1);
    return s;
}

}  // namespace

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
