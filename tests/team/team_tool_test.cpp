// `vexo` in team mode: several processes (PCs) drawing from one range at once.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "support/process.h"
#include "team_fixture.h"

namespace vexo {
namespace {

using testing::TeamTest;

class TeamTool : public TeamTest {
protected:
    std::string exe = testing::SiblingProgram("vexo");

    void SetUp() override {
        TeamTest::SetUp();
        if (IsSkipped()) return;
        platform.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=77\r\n[Team]\r\nConnection=" +
                                               admin + "\r\nRange=" + config.range + "\r\n");
    }
    std::string AsUserPort1() const {
        return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=vexo;UID=x";
    }
    std::vector<std::string> Vexo(std::vector<std::string> args) {
        // --utf8: the output is compared as UTF-8, whatever the console's code page.
        args.insert(args.begin(), {exe, "--utf8", "--app-data", platform.app_data});
        return args;
    }
};

TEST_F(TeamTool, EightProcessesDrawingFiveHundredEachGetDistinctGapFreeLoggedNumbers) {
    constexpr int kProcesses = 8, kDraws = 500;
    testing::TempFolder outputs;
    std::vector<std::unique_ptr<testing::ChildProcess>> children;
    for (int i = 0; i < kProcesses; ++i)
        children.push_back(std::make_unique<testing::ChildProcess>(
            Vexo({"draw", std::to_string(kDraws)}),
            outputs.path() + "/out" + std::to_string(i) + ".txt"));
    for (auto& c : children) EXPECT_EQ(c->Wait(), 0);

    std::set<std::string> numbers;
    size_t total = 0;
    for (int i = 0; i < kProcesses; ++i) {
        auto lines = testing::LinesOf(outputs.path() + "/out" + std::to_string(i) + ".txt");
        EXPECT_EQ(lines.size(), size_t{kDraws});
        total += lines.size();
        numbers.insert(lines.begin(), lines.end());
    }
    EXPECT_EQ(total, size_t{kProcesses * kDraws});
    EXPECT_EQ(numbers.size(), size_t{kProcesses * kDraws}) << "a number was handed out twice";
    EXPECT_EQ(*numbers.begin(), "RE-0001");
    EXPECT_EQ(*numbers.rbegin(), "RE-4000");  // 4000 distinct from 0001 to 4000: no gap

    team::TeamStore store(config);
    EXPECT_EQ(store.log.LogSize(config.range), kProcesses * kDraws);
    EXPECT_EQ(
        Number("SELECT COUNT(DISTINCT number) FROM vexo_issue_log WHERE range_name = " + Quoted()),
        kProcesses * kDraws);
    EXPECT_EQ(store.ranges.ReadRange(config.range).next_counter, kProcesses * kDraws + 1);
    // Nothing went to the local files.
    EXPECT_FALSE(platform.DataFileExists("vexolog.csv"));
    EXPECT_NE(platform.ReadDataFile("vexo.ini").find("Counter=77"), std::string::npos);
    // Eight PCs at once left one unbroken chain.
    auto check = testing::Run(Vexo({"check"}));
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("Einträge: 4000 "), std::string::npos) << check.out;
}

TEST_F(TeamTool, NextDrawAndLogWorkOnTheRangeAndFailuresNeverFallBackToTheLocalCounter) {
    auto next = testing::Run(Vexo({"next"}));
    EXPECT_EQ(next.out, "RE-0001\n");
    auto draw = testing::Run(Vexo({"draw", "2"}));
    EXPECT_EQ(draw.out, "RE-0001\nRE-0002\n");
    auto log = testing::Run(Vexo({"log"}));
    EXPECT_NE(log.out.find("Rechner"), std::string::npos);
    EXPECT_NE(log.out.find("RE-0002"), std::string::npos);
    EXPECT_NE(log.out.find(team::MachineName()), std::string::npos);

    platform.WriteDataFile("vexo.ini",
                           "[Zaehler]\r\nCounter=77\r\n[Team]\r\nConnection=Driver={PostgreSQL "
                           "Unicode};Server=127.0.0.1;Port=1;UID=x\r\n");
    auto refused = testing::Run(Vexo({"draw"}));
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("Der Team-Server ist nicht erreichbar"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(platform.DataFileExists("vexolog.csv"));
    EXPECT_NE(platform.ReadDataFile("vexo.ini").find("Counter=77"), std::string::npos);
}

TEST_F(TeamTool, VoidCheckAndExportWorkOnTheTeamJournal) {
    ASSERT_EQ(testing::Run(Vexo({"draw", "3"})).exit_code, 0);
    auto voided = testing::Run(Vexo({"void", "RE-0002", "--reason", "Fehldruck"}));
    EXPECT_EQ(voided.exit_code, 0) << voided.err;
    auto again = testing::Run(Vexo({"void", "RE-0002", "--reason", "Fehldruck"}));
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_NE(again.err.find("bereits am"), std::string::npos) << again.err;

    auto check = testing::Run(Vexo({"check"}));
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("storniert 1"), std::string::npos) << check.out;
    auto csv = testing::Run(Vexo({"check", "--csv"}));
    EXPECT_EQ(csv.exit_code, 0);
    EXPECT_NE(csv.out.find("Lücke;"), std::string::npos) << csv.out;

    testing::TempFolder out;
    auto exported = testing::Run(Vexo({"export", out.path() + "/pruefung"}));
    EXPECT_EQ(exported.exit_code, 0) << exported.err;
    EXPECT_NE(exported.out.find("4 Einträge exportiert"), std::string::npos) << exported.out;
    for (const char* file : {"vexojournal.csv", "index.xml", "pruefbericht.txt"})
        EXPECT_TRUE(std::ifstream(out.path() + "/pruefung/" + file).good()) << file;

    Sql("UPDATE vexo_journal SET reason = 'Test' WHERE sequence_no = 4 AND range_name = " +
        Quoted());
    auto tampered = testing::Run(Vexo({"check"}));
    EXPECT_EQ(tampered.exit_code, 1);
    EXPECT_NE(tampered.out.find("unterbrochen bei Eintrag 4"), std::string::npos) << tampered.out;
}

// A PC that numbered on its own files joins the team: its numbers go into the range's journal,
// the range continues above them, and none of them is issued again, voided ones included.
TEST_F(TeamTool, MigratingAPcsJournalNeverReusesItsNumbers) {
    const std::string team_ini = platform.ReadDataFile("vexo.ini");
    platform.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=77\r\n");
    ASSERT_EQ(testing::Run(Vexo({"draw", "3"})).out, "0077\n0078\n0079\n");
    ASSERT_EQ(testing::Run(Vexo({"void", "0078", "--reason", "Test"})).exit_code, 0);
    platform.WriteDataFile("vexo.ini", team_ini);
    Sql("UPDATE vexo_ranges SET text_before = '' WHERE name = " + Quoted());

    auto migrated = testing::Run(Vexo({"team", "migrate"}));
    EXPECT_EQ(migrated.exit_code, 0) << migrated.err;
    EXPECT_NE(migrated.out.find("3 Nummern"), std::string::npos) << migrated.out;
    EXPECT_NE(migrated.out.find("nächste Nummer 0080"), std::string::npos) << migrated.out;
    // A second run takes nothing twice.
    auto again = testing::Run(Vexo({"team", "migrate"}));
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_NE(again.out.find("0 Nummern"), std::string::npos) << again.out;
    EXPECT_EQ(testing::Run(Vexo({"draw"})).out, "0080\n");

    Sql("UPDATE vexo_ranges SET next_counter = 78 WHERE name = " + Quoted());
    auto reused = testing::Run(Vexo({"draw"}));
    EXPECT_EQ(reused.exit_code, 1);
    EXPECT_EQ(reused.out, "");
    EXPECT_NE(reused.err.find("Die Nummer 0078"), std::string::npos) << reused.err;
    auto check = testing::Run(Vexo({"check"}));
    EXPECT_EQ(check.exit_code, 0) << check.out;
    EXPECT_NE(check.out.find("Einträge: 6 "), std::string::npos) << check.out;
}

// A number the range issued itself that the PC's journal also holds: issued twice already,
// so the migration refuses and changes nothing.
TEST_F(TeamTool, MigrationRefusesANumberTheRangeIssuedElsewhere) {
    const std::string team_ini = platform.ReadDataFile("vexo.ini");
    Sql("UPDATE vexo_ranges SET text_before = '', next_counter = 78 WHERE name = " + Quoted());
    ASSERT_EQ(testing::Run(Vexo({"draw"})).out, "0078\n");
    platform.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=77\r\n");
    ASSERT_EQ(testing::Run(Vexo({"draw", "2"})).out, "0077\n0078\n");
    platform.WriteDataFile("vexo.ini", team_ini);

    auto refused = testing::Run(Vexo({"team", "migrate"}));
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("Die Nummer 0078 aus dem Journal dieses PCs"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("nichts übernommen"), std::string::npos) << refused.err;
    EXPECT_EQ(Number("SELECT COUNT(*) FROM vexo_journal WHERE range_name = " + Quoted()), 1);
    EXPECT_EQ(Number("SELECT next_counter FROM vexo_ranges WHERE name = " + Quoted()), 79);
}

TEST_F(TeamTool, ConnectTestsAndStoresTheConnectionButNoPassword) {
    platform.WriteDataFile("vexo.ini", "");
    auto with_password = testing::Run(Vexo({"team", "connect", admin + ";PWD=geheim"}));
    EXPECT_EQ(with_password.exit_code, 1);
    EXPECT_NE(with_password.err.find("keine Kennwörter im Klartext"), std::string::npos);
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), "");

    auto unreachable = testing::Run(Vexo({"team", "connect", AsUserPort1()}));
    EXPECT_EQ(unreachable.exit_code, 1);
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), "");

    auto ok = testing::Run(Vexo({"team", "connect", admin, config.range}));
    EXPECT_EQ(ok.exit_code, 0) << ok.err;
    EXPECT_NE(ok.out.find("Verbindung in Ordnung. Nächste Nummer im Nummernkreis \"" +
                          config.range + "\": RE-0001"),
              std::string::npos)
        << ok.out;
    auto stored = team::ReadTeamConfig();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->connection, admin);
    EXPECT_EQ(stored->range, config.range);
    EXPECT_EQ(testing::Run(Vexo({"team", "test"})).exit_code, 0);
}

TEST_F(TeamTool, ConnectingToAMissingRangeFailsAndLeavesVexoIniByteIdentical) {
    const std::string before = "[Zaehler]\r\nCounter=77\r\n";
    platform.WriteDataFile("vexo.ini", before);
    auto r = testing::Run(Vexo({"team", "connect", admin, config.range + "_fehlt"}));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("gibt es in der Team-Datenbank nicht; vexo.ini bleibt unverändert"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("vexo team init --range \"" + config.range + "_fehlt\" --connection"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), before);

    // What the message offers creates the range and connects.
    Sql("DELETE FROM vexo_ranges WHERE name = '" + config.range + "_fehlt'", true);
    auto init = testing::Run(
        Vexo({"team", "init", "--range", config.range + "_fehlt", "--connection", admin}));
    EXPECT_EQ(init.exit_code, 0) << init.err;
    EXPECT_NE(init.out.find("bereit; nächste Nummer 0077"), std::string::npos) << init.out;
    EXPECT_EQ(team::ReadTeamConfig()->range, config.range + "_fehlt");
    Sql("DELETE FROM vexo_ranges WHERE name = '" + config.range + "_fehlt'", true);
}

TEST_F(TeamTool, OffWarnsAndNeedsForceThenMovesTheLocalCounterAboveTheTeamsNumbers) {
    auto draw = testing::Run(Vexo({"draw", "80"}));
    ASSERT_EQ(draw.exit_code, 0) << draw.err;
    const std::string before = platform.ReadDataFile("vexo.ini");

    auto refused = testing::Run(Vexo({"team", "off"}));
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("kann Nummern wiederholen"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("vexo team off --force"), std::string::npos);
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), before);

    auto off = testing::Run(Vexo({"team", "off", "--force"}));
    EXPECT_EQ(off.exit_code, 0) << off.err;
    EXPECT_NE(off.out.find("steht auf 81"), std::string::npos) << off.out;
    EXPECT_EQ(testing::Run(Vexo({"next"})).out, "0081\n");
    auto again = testing::Run(Vexo({"team", "off"}));
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_NE(again.out.find("nicht eingeschaltet"), std::string::npos);
}

}  // namespace
}  // namespace vexo
