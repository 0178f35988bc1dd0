#include "team_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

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

using team::TeamConfig;
using team::TeamStore;

size_t Width(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The whole log, read in pages so that a million rows need no more memory than one page.
void PrintLog(TeamStore& store) {
    constexpr int64_t kPage = 10000;
    const size_t w[5] = {14, 19, 16, 12, 12};
    auto print = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i) {
            line += cells[i];
            if (i + 1 < cells.size())
                line +=
                    std::string(std::max<size_t>(w[i], Width(cells[i])) - Width(cells[i]) + 2, ' ');
        }
        std::cout << line << '\n';
    };
    print({"Vexo", "Datum", "Anwendung", "Benutzer", "Rechner", "Status"});
    for (int64_t first = 0;; first += kPage) {
        auto rows = store.ReadLog(first, kPage);
        for (const auto& r : rows)
            print({r.number, FormatLogTime(r.time), r.application, r.user, r.machine, r.status});
        if (static_cast<int64_t>(rows.size()) < kPage) break;
    }
}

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
    auto result = TeamStore(config).TakeOver(journal::ReadEntries(bytes));
    std::cout << result.taken << " Nummern in den Nummernkreis \"" << config.range
              << "\" übernommen (davon storniert: " << result.voided << ")";
    if (result.already > 0) std::cout << ", " << result.already << " waren bereits übernommen";
    std::cout << "; nächste Nummer " << result.next_number << '\n';
}

constexpr const char* kTeamUsage =
    "Aufruf: vexo [--app-data ORDNER] team BEFEHL\n"
    "\n"
    "  connect VERBINDUNG [NUMMERNKREIS]  testet die ODBC-Verbindung und trägt sie mit dem\n"
    "                                     Nummernkreis (Vorgabe \"Standard\") in vexo.ini ein\n"
    "  test                               testet die eingetragene Verbindung\n"
    "  init                               legt Tabellen und Nummernkreis an; Format und Zähler\n"
    "                                     kommen aus vexo.ini, ein bestehender Zähler wird nur\n"
    "                                     erhöht\n"
    "  migrate                            übernimmt das Journal dieses PCs in den Nummernkreis;\n"
    "                                     keine seiner Nummern wird dort noch einmal vergeben\n"
    "  off                                schaltet den Team-Betrieb an diesem PC aus\n"
    "  sql [postgresql|sqlserver]         zeigt die Tabellen und Rechte zum Einrichten\n";

}  // namespace

int RunTeamCommand(const std::vector<std::string>& args) {
    // args[0] is "team"
    const std::string sub = args.size() > 1 ? args[1] : "";
    if (sub == "connect" && (args.size() == 3 || args.size() == 4)) {
        TeamConfig config{args[2], args.size() == 4 ? args[3] : team::kDefaultRange};
        team::RefusePassword(config.connection);
        Probe(config);
        files::CreateDirectories(GetDataFolder());
        team::WriteTeamConfig(config);
        std::cout << "Eingetragen in " << SettingsPath() << '\n';
        return 0;
    }
    if (sub == "test" && args.size() == 2) {
        Probe(RequireConfig());
        return 0;
    }
    if (sub == "init" && args.size() == 2) {
        TeamConfig config = RequireConfig();
        TeamStore store(config);
        team::Range r = store.Init(LocalRange(config.range));
        std::cout << "Nummernkreis \"" << r.name << "\" bereit; nächste Nummer "
                  << ComposeNumber(r.format, r.next_counter) << '\n';
        return 0;
    }
    if (sub == "migrate" && args.size() == 2) {
        Migrate(RequireConfig());
        return 0;
    }
    if (sub == "off" && args.size() == 2) {
        UpdateSettings([](Settings& s) { s.Set(setting::kTeamConnection, ""); });
        return 0;
    }
    if (sub == "sql" && args.size() <= 3) {
        std::string dialect = args.size() == 3 ? args[2] : "postgresql";
        if (dialect != "postgresql" && dialect != "sqlserver") {
            std::cerr << kTeamUsage;
            return 2;
        }
        std::cout << team::SchemaSql(dialect == "sqlserver" ? team::Dialect::SqlServer
                                                            : team::Dialect::PostgreSQL);
        return 0;
    }
    std::cerr << kTeamUsage;
    return 2;
}

int RunInTeamMode(const std::vector<std::string>& args) {
    auto config = team::ReadTeamConfig();
    if (!config) return -1;
    const std::string& command = args[0];
    if (command == "next" && args.size() == 1) {
        std::cout << TeamStore(*config).ReadNextNumber() << '\n';
        return 0;
    }
    if (command == "log" && args.size() == 1) {
        TeamStore store(*config);
        PrintLog(store);
        return 0;
    }
    if (command == "draw" && args.size() <= 2) {
        int count = 1;
        if (args.size() == 2) {
            const std::string& n = args[1];
            if (n.empty() || n.size() > 7 || n.find_first_not_of("0123456789") != std::string::npos)
                return -1;
            count = std::stoi(n);
            if (count < 1) return -1;
        }
        TeamStore store(*config);
        for (int i = 0; i < count; ++i) std::cout << store.Draw("Makro ").number << std::endl;
        return 0;
    }
    return -1;
}

}  // namespace vexo::tool
