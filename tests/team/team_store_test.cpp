// The team store against a real PostgreSQL server: issuing, the log, ranges, rights and the
// failures a PC meets on the network.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "error.h"
#include "settings.h"
#include "team_fixture.h"

namespace vexo {
namespace {

using odbc::Column;
using testing::AsUser;
using testing::Message;
using testing::TeamTest;

TEST_F(TeamTest, DrawsConsecutiveNumbersAndLogsEachWithMachineAndStatus) {
    team::TeamStore store(config);
    EXPECT_EQ(store.issue.ReadNextNumber(config.range), "RE-0001");
    EXPECT_EQ(store.issue.ReadNextNumber(config.range), "RE-0001");  // reading changes nothing
    EXPECT_EQ(store.issue.Draw(config.range, "Word 11.0").number, "RE-0001");
    EXPECT_EQ(store.issue.Draw(config.range, "Makro ").number, "RE-0002");
    EXPECT_EQ(store.issue.ReadNextNumber(config.range), "RE-0003");

    ASSERT_EQ(store.log.LogSize(config.range), 2);
    auto log = store.log.ReadLog(config.range, 0, 10);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].number, "RE-0001");
    EXPECT_EQ(log[0].counter, 1);
    EXPECT_EQ(log[0].application, "Word 11.0");
    EXPECT_EQ(log[0].user, "buchhaltung");
    EXPECT_EQ(log[0].machine, team::MachineName());
    EXPECT_FALSE(log[0].machine.empty());
    EXPECT_EQ(log[0].status, "vergeben");
    EXPECT_EQ(log[0].time.year, 2008);
    EXPECT_EQ(log[0].time.second, 9);
    EXPECT_EQ(log[1].number, "RE-0002");
    EXPECT_EQ(store.log.ReadLog(config.range, 1, 10).size(), 1u);  // paging
}

TEST_F(TeamTest, TwoRangesStayIndependent) {
    team::TeamConfig other{config.connection, config.range + "_B"};
    Sql("DELETE FROM vexo_issue_log WHERE range_name = '" + other.range + "'");
    Sql("DELETE FROM vexo_ranges WHERE name = '" + other.range + "'");
    team::Range start;
    start.format.TextBefore = "GS-";
    start.next_counter = 500;
    team::TeamStore b(other);
    b.ranges.Init(other.range, start);
    team::TeamStore a(config);
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) {
        got.push_back(a.issue.Draw(config.range, "Makro ").number);
        got.push_back(b.issue.Draw(other.range, "Makro ").number);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"RE-0001", "GS-500", "RE-0002", "GS-501", "RE-0003",
                                             "GS-502"}));
    EXPECT_EQ(a.log.LogSize(config.range), 3);
    EXPECT_EQ(b.log.LogSize(other.range), 3);
}

TEST_F(TeamTest, InitRaisesAnExistingCounterButNeverLowersIt) {
    team::Range higher;
    higher.next_counter = 40;
    EXPECT_EQ(team::TeamStore(config).ranges.Init(config.range, higher).next_counter, 40);
    team::Range lower;
    lower.next_counter = 7;
    team::Range now = team::TeamStore(config).ranges.Init(config.range, lower);
    EXPECT_EQ(now.next_counter, 40);
    EXPECT_EQ(now.format.TextBefore, "RE-");  // the range's own format stays
}

TEST_F(TeamTest, SavingTheRangeRefusesACounterAtOrBelowTheHighestIssued) {
    team::TeamStore store(config);
    for (int i = 0; i < 5; ++i) store.issue.Draw(config.range, "Makro ");
    team::Range r = store.ranges.ReadRange(config.range);
    r.format.TextBefore = "RG ";
    r.next_counter = 5;
    EXPECT_NE(Message([&] { store.ranges.SaveRange(config.range, r); }).find("mindestens 6"),
              std::string::npos);
    EXPECT_EQ(store.issue.ReadNextNumber(config.range),
              "RE-0006");  // nothing changed, the format neither

    r.next_counter = 6;
    store.ranges.SaveRange(config.range, r);
    EXPECT_EQ(store.issue.ReadNextNumber(config.range), "RG 0006");
    r.next_counter = 100;
    store.ranges.SaveRange(config.range, r);
    EXPECT_EQ(store.issue.Draw(config.range, "Makro ").number, "RG 0100");
}

// Someone sets the counter back with SQL: the log's key still refuses a second 0002.
TEST_F(TeamTest, ACounterSetBackByHandNeverGivesADuplicate) {
    team::TeamStore store(config);
    store.issue.Draw(config.range, "Makro ");
    store.issue.Draw(config.range, "Makro ");
    Sql("UPDATE vexo_ranges SET next_counter = 2 WHERE name = " + Quoted());
    std::string text = Message([&] { store.issue.Draw(config.range, "Makro "); });
    // The files' text: the entry named by its range, the counter to set above.
    EXPECT_NE(text.find("Die Nummer RE-0002 wurde bereits am "), std::string::npos) << text;
    EXPECT_NE(text.find("vergeben (Journal, Bereich " + config.range + ", Eintrag 2)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("über dem höchsten vergebenen (2)"), std::string::npos) << text;
    EXPECT_EQ(store.log.LogSize(config.range), 2);
    EXPECT_EQ(Number("SELECT next_counter FROM vexo_ranges WHERE name = " + Quoted()), 2);
}

TEST_F(TeamTest, ANumberThatCannotBePlacedIsMarkedInTheLog) {
    EXPECT_THROW(team::IssueAndPlace(config, "Excel 12.0",
                                     [](const std::string&) { throw Error("Zelle gesperrt"); }),
                 Error);
    EXPECT_EQ(team::IssueAndPlace(config, "Excel 12.0", [](const std::string&) {}), "RE-0002");
    auto log = team::TeamStore(config).log.ReadLog(config.range, 0, 10);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].status, "nicht eingefügt");
    EXPECT_EQ(log[1].status, "vergeben");
}

TEST_F(TeamTest, TheShippedLeastRightsRoleIssuesAndAReaderIsRefusedInGerman) {
    // The grants as docs/team.md and "vexo team sql" give them, run statement by statement.
    Sql("DROP ROLE IF EXISTS vexo_pc", true);
    Sql("DROP ROLE IF EXISTS vexo_reader", true);
    Sql("DROP OWNED BY vexo_issuer", true);
    Sql("DROP ROLE IF EXISTS vexo_issuer", true);
    std::string sql = team::SchemaSql(team::Dialect::PostgreSQL);
    for (size_t at = sql.find("CREATE ROLE"); at != std::string::npos;
         at = sql.find("\n", at) + 1) {
        size_t end = sql.find(";", at);
        if (end == std::string::npos || sql.compare(at, 2, "--") == 0) break;
        // The role is the cluster's and may outlive this test's database.
        Sql(sql.substr(at, end - at), sql.compare(at, 11, "CREATE ROLE") == 0);
        at = end;
    }
    Sql("CREATE ROLE vexo_pc LOGIN IN ROLE vexo_issuer");
    Sql("CREATE ROLE vexo_reader LOGIN");
    Sql("GRANT SELECT ON vexo_ranges, vexo_issue_log TO vexo_reader");

    team::TeamConfig pc{AsUser(admin, "vexo_pc"), config.range};
    EXPECT_EQ(team::TeamStore(pc).issue.Draw(pc.range, "Makro ").number, "RE-0001");
    EXPECT_THROW(team::IssueAndPlace(pc, "Word ", [](const std::string&) { throw Error("x"); }),
                 Error);
    EXPECT_EQ(team::TeamStore(pc).log.ReadLog(pc.range, 1, 1).at(0).status, "nicht eingefügt");

    team::TeamConfig reader{AsUser(admin, "vexo_reader"), config.range};
    team::TeamStore store(reader);
    EXPECT_EQ(store.issue.ReadNextNumber(reader.range), "RE-0003");
    std::string text = Message([&] { store.issue.Draw(reader.range, "Makro "); });
    EXPECT_NE(text.find("keine Berechtigung, den Nummernkreis \"" + config.range + "\" zu ändern"),
              std::string::npos)
        << text;
    EXPECT_EQ(store.issue.ReadNextNumber(reader.range), "RE-0003");
    EXPECT_EQ(store.log.LogSize(reader.range), 2);
}

std::string ReplacedDatabase(std::string connection, const std::string& database) {
    auto at = connection.find("Database=");
    auto end = connection.find(';', at);
    return connection.replace(at, end - at, "Database=" + database);
}

TEST_F(TeamTest, ConnectionFailuresAreReportedInGerman) {
    struct Case {
        std::string connection;
        std::string expected;
    } cases[] = {
        {"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=vexo;UID=vexo_admin",
         "nicht erreichbar"},
        {AsUser(admin, "niemand"), "Anmeldung abgelehnt"},
        {"Driver={Kein Treiber};Server=127.0.0.1", "Treiber oder die Datenquelle"},
        {"DSN=KeineSolcheQuelle", "Treiber oder die Datenquelle"},
        {ReplacedDatabase(admin, "keine_solche"),
         "die Datenbank der Verbindung gibt es dort nicht"},
        {AsUser(admin, "vexo_password"), "verlangt ein Kennwort, die Verbindung nennt keines"},
        {AsUser(admin, "vexo_password") + ";PWD=falsch", "Anmeldung abgelehnt"},
    };
    Sql("DROP ROLE IF EXISTS vexo_password", true);
    Sql("CREATE ROLE vexo_password LOGIN PASSWORD 'richtig'");
    // The right password passes, so the refusal above is the password's alone.
    EXPECT_NO_THROW(
        team::TeamStore({AsUser(admin, "vexo_password") + ";PWD=richtig", config.range}));
    for (const auto& c : cases) {
        std::string text = Message([&] { team::TeamStore({c.connection, config.range}); });
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.connection << ": " << text;
    }
}

// Another PC holds the range's row (a hung transaction): the draw gives up after the lock
// timeout with nothing done, and the next draw gets the very number that was waited for.
TEST_F(TeamTest, ALockHeldElsewhereEndsTheDrawWithinSecondsAndLosesNoNumber) {
    team::TeamStore store(config);
    store.issue.Draw(config.range, "Makro ");
    odbc::Connection other(admin, 5);
    other.SetAutoCommit(false);
    other.Execute("UPDATE vexo_ranges SET next_counter = next_counter WHERE name = " + Quoted());
    auto start = std::chrono::steady_clock::now();
    std::string text = Message([&] { store.issue.Draw(config.range, "Makro "); });
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(text.find("gerade an einem anderen Arbeitsplatz gesperrt"), std::string::npos)
        << text;
    EXPECT_LT(seconds, team::kTimeoutSeconds + 1.0);
    other.Rollback();
    EXPECT_EQ(store.issue.Draw(config.range, "Makro ").number, "RE-0002");
    EXPECT_EQ(store.log.LogSize(config.range), 2);
}

// A journal that grew far beyond what the server's statistics last saw, as a young team
// database's does between two of autovacuum's rounds: an issue still reads only the head of the
// range's journal, not every entry of it. The server counts the blocks each table's reading
// touched; a connection's counts reach the others when it ends.
TEST_F(TeamTest, AnIssueReadsTheJournalsHeadHoweverStaleTheStatistics) {
    Sql("ALTER TABLE vexo_journal SET (autovacuum_enabled = false)");
    {
        team::TeamStore other({admin, "Andere"});
        team::Range start;
        start.format.TextBefore = "AN-";
        other.ranges.Init("Andere", start);
        other.issue.Draw("Andere", "Makro ");
    }
    Sql("ANALYZE vexo_journal");  // while it knows only another range's entry
    constexpr int kOld = 20000;
    Sql("INSERT INTO vexo_journal SELECT " + Quoted() + ", g, 'vergeben', 'Alt-' || g, g, " +
        "TIMESTAMP '2008-01-01', TIMESTAMP '2008-01-01', 'Makro ', 'alt', 'alt', '', 0, " +
        "md5(g::text) || md5(g::text) FROM generate_series(1, " + std::to_string(kOld) + ") g");
    Sql("UPDATE vexo_ranges SET next_counter = " + std::to_string(kOld + 1) +
        " WHERE name = " + Quoted());
    const std::string counts =
        "SELECT n_tup_ins, heap_blks_hit + heap_blks_read + idx_blks_hit + idx_blks_read FROM "
        "pg_stat_user_tables JOIN pg_statio_user_tables USING (relid) WHERE "
        "pg_stat_user_tables.relname = 'vexo_journal'";
    // A connection's counts arrive when it ends, a moment after its client let go: read them
    // once they hold at least `inserts` added entries and stay as they are.
    auto settled_counts = [&](int64_t inserts) {
        odbc::Row last;
        for (int i = 0; i < 200; ++i) {
            odbc::Row now = [&] {
                odbc::Connection db(admin, 5);
                return db.Query(counts, {}, {Column::Integer, Column::Integer}, 1).at(0);
            }();
            if (now[0].integer >= inserts && !last.empty() && now[0].integer == last[0].integer &&
                now[1].integer == last[1].integer)
                return now;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the server's counts did not settle";
        return last;
    };
    const auto before = settled_counts(kOld + 1);
    constexpr int kIssues = 5;
    {
        team::TeamStore store(config);
        for (int i = 0; i < kIssues; ++i)
            EXPECT_EQ(store.issue.Draw(config.range, "Makro ").number,
                      "RE-" + std::to_string(kOld + 1 + i));
    }
    const auto after = settled_counts(before[0].integer + kIssues);
    ASSERT_EQ(after[0].integer, before[0].integer + kIssues);
    // Head, checks and inserts take a few blocks each (16 here); walking the range's entries,
    // thousands.
    EXPECT_LT((after[1].integer - before[1].integer) / kIssues, 60);
}

// The connection dies while the draw waits inside its transaction: nothing is committed.
TEST_F(TeamTest, AConnectionLostInMidTransactionCommitsNothing) {
    odbc::Connection other(admin, 5);
    other.SetAutoCommit(false);
    other.Execute("UPDATE vexo_ranges SET next_counter = next_counter WHERE name = " + Quoted());
    std::string text;
    std::thread drawer([&] {
        text = Message([&] { team::TeamStore(config).issue.Draw(config.range, "Makro "); });
    });
    int64_t killed = 0;
    for (int i = 0; i < 100 && killed == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        killed = Number(
            "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE wait_event_type "
            "= 'Lock' AND datname = current_database() AND query LIKE 'UPDATE vexo_ranges SET "
            "next_counter = next_counter + 1%'");
    }
    drawer.join();
    other.Rollback();
    EXPECT_EQ(killed, 1);
    EXPECT_NE(text.find("Verbindung zum Team-Server ist abgebrochen"), std::string::npos) << text;
    EXPECT_NE(text.find("Es wurde keine Nummer vergeben"), std::string::npos) << text;
    team::TeamStore store(config);
    EXPECT_EQ(store.log.LogSize(config.range), 0);
    EXPECT_EQ(store.issue.Draw(config.range, "Makro ").number, "RE-0001");
}

TEST_F(TeamTest, TeamSettingsComeFromVexoIni) {
    EXPECT_FALSE(team::ReadTeamConfig());
    platform.WriteDataFile("vexo.ini", "[Team]\r\nConnection=  " + admin + "  \r\n");
    auto read = team::ReadTeamConfig();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->connection, admin);
    EXPECT_EQ(read->range, "Standard");
    team::WriteTeamConfig({admin, "Gutschriften"});
    EXPECT_EQ(team::ReadTeamConfig()->range, "Gutschriften");
}

// The administrator's policy values override [Team] of vexo.ini one by one, the machine's
// over the user's.
TEST(TeamPolicy, MachineOverUserOverVexoIni) {
    using P = PolicyScope;
    struct Case {
        std::map<std::pair<P, std::string>, std::string> policy;
        std::string ini;
        std::string connection, range;  // expected; empty connection: team mode off
        bool by_policy;
    };
    const std::string ini = "[Team]\r\nConnection=DSN=Ini\r\nRange=IniKreis\r\n";
    const Case cases[] = {
        {{{{P::User, "Mark"}, "x"}}, ini, "DSN=Ini", "IniKreis", false},
        {{{{P::User, "Connection"}, "DSN=User"}}, ini, "DSN=User", "IniKreis", true},
        {{{{P::Machine, "Connection"}, "DSN=Machine"}, {{P::User, "Connection"}, "DSN=User"}},
         ini,
         "DSN=Machine",
         "IniKreis",
         true},
        {{{{P::Machine, "Connection"}, " DSN=Machine "},
          {{P::User, "Range"}, "UserKreis"},
          {{P::Machine, "Range"}, "  "}},
         "",
         "DSN=Machine",
         "UserKreis",
         true},
        {{{{P::Machine, "Range"}, "MachineKreis"}}, ini, "DSN=Ini", "MachineKreis", false},
        {{{{P::Machine, "Range"}, "MachineKreis"}}, "", "", "", false},
        {{{{P::Machine, "Connection"}, "DSN=Machine"}}, "", "DSN=Machine", "Standard", true},
    };
    for (const auto& c : cases) {
        testing::TestPlatform platform;
        platform.policy = c.policy;
        platform.WriteDataFile("vexo.ini", c.ini);
        auto config = team::ReadTeamConfig();
        SCOPED_TRACE(c.connection + " " + c.range);
        if (c.connection.empty()) {
            EXPECT_FALSE(config);
            continue;
        }
        ASSERT_TRUE(config);
        EXPECT_EQ(config->connection, c.connection);
        EXPECT_EQ(config->range, c.range);
        EXPECT_EQ(config->by_policy, c.by_policy);
    }
}

}  // namespace
}  // namespace vexo
