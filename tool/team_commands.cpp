#include "team_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <optional>

#include "counter.h"
#include "data_lock.h"
#include "error.h"
#include "file_journal.h"
#include "files.h"
#include "issue_log.h"
#include "journal_check.h"
#include "journal_file.h"
#include "settings.h"
#include "team_store.h"

namespace vexo::tool {
namespace {

using team::RefuseWherePolicySets;
using team::TeamConfig;
using team::TeamStore;

// This PC's number format and counter as the start of a new team range.
team::Range LocalRange(const std::string& name) {
    Settings s = Settings::Load();
    team::Range r;
    r.name = name;
    r.format = ReadNumberFormat(s);
    r.next_counter = ReadCounterValue(s);
    return r;
}

TeamConfig RequireConfig() {
    auto config = team::ReadTeamConfig();
    if (!config)
        throw Error(
            "In vexo.ini ist keine Team-Verbindung eingetragen. Tragen Sie sie mit "
            "\"vexo team connect VERBINDUNG\" ein.");
    return *config;
}

// Connects, and says what the connection reaches; throws with the reason when it cannot.
void Probe(const TeamConfig& config) {
    std::cout << team::TestConnection(config) << '\n';
}

// This PC's journal into the team range, under the data lock so no local issue runs beside it.
// A PC with only vexolog.csv has its journal built from it first, as its first issue would.
void Migrate(const TeamConfig& config) {
    DataLock lock;
    if (!files::Exists(journal::JournalPath()) && !files::Exists(LogPath()))
        throw Error("Auf diesem PC gibt es kein Journal (" + journal::JournalPath() +
                    ") und kein Logfile; es ist nichts zu übernehmen.");
    journal::FileJournal local;
    local.Open();  // refuses a broken chain, naming the entry
    std::string bytes;
    if (files::ReadAll(journal::JournalPath(), bytes) == files::ReadResult::Failed)
        throw Error("Das Journal " + journal::JournalPath() + " kann nicht gelesen werden.");
    TeamStore store(config);
    auto result = team::TakeOver(store, config.range, journal::ReadEntries(bytes));
    std::cout << result.taken << " Nummern in den Nummernkreis \"" << config.range
              << "\" übernommen (davon storniert: " << result.voided << ")";
    if (result.already > 0) std::cout << ", " << result.already << " waren bereits übernommen";
    std::cout << "; nächste Nummer " << result.next_number << '\n';
}

// Quotes a connection string for the command line of the message.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

int Connect(const TeamConfig& config) {
    RefuseWherePolicySets(team::ReadTeamConfig());
    team::RefusePassword(config.connection);
    TeamStore store(config);
    if (!store.ranges.TablesExist() || !store.ranges.FindRange(config.range)) {
        std::cerr << "vexo: Den Nummernkreis \"" << config.range
                  << "\" gibt es in der Team-Datenbank nicht; vexo.ini bleibt unverändert. "
                     "Legen Sie ihn an mit:\n  vexo team init --range "
                  << Quoted(config.range) << " --connection " << Quoted(config.connection) << '\n';
        return 1;
    }
    std::cout << team::TestConnection(config) << '\n';
    team::WriteTeamConfig(config);
    std::cout << "Eingetragen in " << SettingsPath() << '\n';
    return 0;
}

}  // namespace

int TeamConnect(const Invocation& call) {
    return Connect(
        {call.operands[0], call.operands.size() > 1 ? call.operands[1] : team::kDefaultRange});
}

int TeamTest(const Invocation&) {
    Probe(RequireConfig());
    return 0;
}

int TeamMigrate(const Invocation&) {
    Migrate(RequireConfig());
    return 0;
}

int TeamSql(const Invocation& call) {
    bool sqlserver = !call.operands.empty() && call.operands[0] == "sqlserver";
    std::cout << team::SchemaSql(sqlserver ? team::Dialect::SqlServer : team::Dialect::PostgreSQL);
    return 0;
}

int TeamInit(const Invocation& call) {
    std::optional<std::string> connection, range;
    if (call.Has("--connection")) connection = call.Value("--connection");
    if (call.Has("--range")) range = call.Value("--range");
    TeamConfig config;
    if (connection) {
        RefuseWherePolicySets(team::ReadTeamConfig());
        team::RefusePassword(*connection);
        config = {*connection, range.value_or(team::kDefaultRange)};
    } else {
        config = RequireConfig();
        if (range) config.range = *range;
    }
    TeamStore store(config);
    team::Range r = store.ranges.Init(config.range, LocalRange(config.range));
    std::cout << "Nummernkreis \"" << r.name << "\" bereit; nächste Nummer "
              << ComposeNumber(r.format, r.next_counter) << '\n';
    if (connection) {
        team::WriteTeamConfig(config);
        std::cout << "Eingetragen in " << SettingsPath() << '\n';
    }
    return 0;
}

int TeamOff(const Invocation& call) {
    bool force = call.Has("--force");
    auto config = team::ReadTeamConfig();
    RefuseWherePolicySets(config);
    if (!config) {
        std::cout << "Der Team-Betrieb ist an diesem PC nicht eingeschaltet.\n";
        return 0;
    }
    if (!force) {
        std::cerr << "vexo: " << team::kLeaveWarning
                  << "\nMit \"vexo team off --force\" schalten Sie ihn trotzdem aus.\n";
        return 1;
    }
    std::cout << team::LeaveTeamMode(*config) << '\n';
    return 0;
}

}  // namespace vexo::tool
