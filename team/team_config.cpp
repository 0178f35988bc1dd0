// Section "Team" of vexo.ini: which database and range this PC numbers from.
#include "error.h"
#include "settings.h"
#include "team_store.h"

namespace vexo::team {
namespace {

constexpr std::string_view kSection = "Team";
constexpr std::string_view kConnectionKey = "Connection";
constexpr std::string_view kRangeKey = "Range";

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
    config.connection = Trim(s.Text(kSection, kConnectionKey, ""));
    if (config.connection.empty()) return std::nullopt;
    config.range = Trim(s.Text(kSection, kRangeKey, kDefaultRange));
    if (config.range.empty()) config.range = kDefaultRange;
    return config;
}

void WriteTeamConfig(const TeamConfig& config) {
    UpdateSettings([&](Settings& s) {
        s.SetText(kSection, kConnectionKey, config.connection);
        s.SetText(kSection, kRangeKey, config.range);
    });
}

}  // namespace vexo::team
