// Setting up a PC: the checks and the test that `vexo team connect` and the connection
// dialog share.
#include <algorithm>
#include <cctype>

#include "counter.h"
#include "error.h"
#include "number_format.h"
#include "settings.h"
#include "team_store.h"

namespace vexo::team {

void RefusePassword(const std::string& connection) {
    std::string lower = connection;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string key : {"pwd", "password"}) {
        for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
            bool starts = at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ';
            size_t after = lower.find_first_not_of(' ', at + key.size());
            if (starts && after != std::string::npos && lower[after] == '=')
                throw Error(
                    "Die Verbindung enthält ein Kennwort; vexo.ini speichert keine Kennwörter im "
                    "Klartext. Verwenden Sie die Windows-Anmeldung (Trusted_Connection=yes), eine "
                    "ODBC-Datenquelle (DSN=...) oder für PostgreSQL die Datei pgpass.conf.");
        }
    }
}

void RefuseWherePolicySets(const std::optional<TeamConfig>& current) {
    if (current && current->by_policy)
        throw Error(
            "Die Team-Verbindung hat der Administrator per Richtlinie festgelegt; sie kann an "
            "diesem PC nicht geändert oder ausgeschaltet werden.");
}

const char kLeaveWarning[] =
    "Ohne Team-Betrieb vergibt dieser PC wieder Nummern aus seinem eigenen Zähler. Dieser "
    "kann Nummern wiederholen, die der Team-Nummernkreis schon vergeben hat.";

std::string LeaveTeamMode(const TeamConfig& config) {
    std::optional<int32_t> team_next;
    std::string why;
    try {
        TeamStore store(config);
        if (auto range = store.ranges.FindRange(config.range)) team_next = range->next_counter;
    } catch (const std::exception& e) {
        why = e.what();
    }
    int32_t local_next = 0;
    UpdateSettings([&](Settings& s) {
        local_next = ReadCounterValue(s);
        if (team_next && *team_next > local_next) {
            local_next = *team_next;
            s.Set(setting::kCounter, local_next);
        }
        s.Set(setting::kTeamConnection, "");
    });
    if (team_next)
        return "Team-Betrieb ausgeschaltet. Der Zähler dieses PCs steht auf " +
               std::to_string(local_next) + ", über der höchsten Nummer des Nummernkreises \"" +
               config.range + "\".";
    return "Team-Betrieb ausgeschaltet. Die höchste Nummer des Nummernkreises \"" + config.range +
           "\" war nicht zu lesen; prüfen Sie den Zähler in den Einstellungen, bevor Sie die "
           "nächste Nummer vergeben." +
           (why.empty() ? "" : "\r\n(" + why + ")");
}

std::string TestConnection(const TeamConfig& config) {
    TeamStore store(config);
    if (!store.ranges.TablesExist())
        return "Verbindung in Ordnung; die Team-Datenbank ist noch nicht eingerichtet "
               "(\"vexo team init\").";
    auto range = store.ranges.FindRange(config.range);
    if (!range)
        return "Verbindung in Ordnung; den Nummernkreis \"" + config.range +
               "\" gibt es noch nicht (\"vexo team init\").";
    return "Verbindung in Ordnung. Nächste Nummer im Nummernkreis \"" + config.range +
           "\": " + ComposeNumber(range->format, range->next_counter);
}

}  // namespace vexo::team
