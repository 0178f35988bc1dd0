#include "team_connection.h"

#include "error.h"
#include "files.h"
#include "platform.h"
#include "settings.h"
#include "text.h"

namespace vexo::forms {
namespace {

TeamConnectionEntries Trimmed(const TeamConnectionEntries& e) {
    std::string_view range = Trim(e.range);
    return {std::string(Trim(e.connection)),
            range.empty() ? std::string(team::kDefaultRange) : std::string(range), e.by_policy};
}

// The checks before any connection: no password, a range name the database can hold.
void Check(const TeamConnectionEntries& e) {
    if (e.connection.empty()) throw Error("Geben Sie die ODBC-Verbindung zum Team-Server ein.");
    team::RefusePassword(e.connection);
    if (e.range.size() > kRangeMaxLength)
        throw Error("Der Name des Nummernkreises darf höchstens 50 Zeichen lang sein.");
}

}  // namespace

TeamConnectionEntries LoadTeamConnectionEntries() {
    if (auto config = team::ReadTeamConfig())
        return {config->connection, config->range, config->by_policy};
    return {};
}

bool LeavesTeamMode(const TeamConnectionEntries& entries) {
    auto current = team::ReadTeamConfig();
    return current && !current->by_policy && Trimmed(entries).connection.empty();
}

ConnectionTest TestTeamConnection(const TeamConnectionEntries& entries) {
    TeamConnectionEntries e = Trimmed(entries);
    try {
        Check(e);
        return {true, team::TestConnection({e.connection, e.range})};
    } catch (const std::exception& failure) {
        return {false, failure.what()};
    }
}

bool SaveTeamConnectionEntries(const TeamConnectionEntries& entries) {
    TeamConnectionEntries e = Trimmed(entries);
    auto current = team::ReadTeamConfig();
    try {
        team::RefuseWherePolicySets(current);
    } catch (const Error& refused) {
        CurrentPlatform().ShowMessage(refused.what(), MessageKind::Error);
        return false;
    }
    files::CreateDirectories(GetDataFolder());
    if (e.connection.empty()) {
        if (current)
            CurrentPlatform().ShowMessage(team::LeaveTeamMode(*current), MessageKind::Information);
        return true;
    }
    ConnectionTest test = TestTeamConnection(e);
    if (!test.ok) {
        CurrentPlatform().ShowMessage(
            test.text + "\r\nDie Team-Verbindung wurde nicht gespeichert.", MessageKind::Error);
        return false;
    }
    team::WriteTeamConfig({e.connection, e.range});
    return true;
}

}  // namespace vexo::forms
