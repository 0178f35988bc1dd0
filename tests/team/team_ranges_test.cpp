// Number ranges in the team database: restarts by the number's date across the turn of the
// year and of the month with several processes, a database of the previous release issuing
// and upgraded by init, rules that could repeat numbers, the PCs' role.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "files.h"
#include "journal_file.h"
#include "number_source.h"
#include "support/file_clock_platform.h"
#include "support/process.h"
#include "team_fixture.h"

namespace vexo {
namespace {

using testing::AsUser;
using testing::ChildProcess;
using testing::Message;
using testing::RangeOf;
using testing::TeamTest;

// The clock file's side of a test: one that fails when the clock cannot be moved.
void SetClock(const std::string& path, const std::string& time) {
    if (!testing::SetClock(path, time)) FAIL() << "the clock could not be set to " << time;
}

// A PC whose vexo.ini names the test's own range as its team range ("Standard").
class TeamRanges : public TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        if (IsSkipped()) return;
        UseConnection(admin);
    }
    void UseConnection(const std::string& connection) {
        platform.WriteDataFile("vexo.ini", "[Team]\r\nConnection=" + connection +
                                               "\r\nRange=" + config.range + "\r\n");
    }
    // Rows of other ranges that an earlier run left.
    void Forget(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            Sql("DELETE FROM vexo_issue_log WHERE range_name = '" + n + "'", true);
            Sql("DELETE FROM vexo_journal WHERE range_name = '" + n + "'", true);
            Sql("DELETE FROM vexo_ranges WHERE name = '" + n + "'", true);
        }
    }
};

struct Turn {
    const char* what;
    const char* before;  // the clock while the first third is drawn
    const char* after;
    std::set<std::string> periods;  // number prefixes expected, of both ranges
};

// Six processes draw from a yearly and a monthly range while their shared clock passes
// midnight: each period's counters run gap-free from the first one, none twice, and each
// range's journal is clean.
TEST_F(TeamRanges, ProcessesDrawingAcrossMidnightGetEachNumberOnceFromTheFirstCounter) {
    const Turn turns[] = {
        {"Jahreswechsel",
         "2026-12-31 23:59:59",
         "2027-01-01 00:00:00",
         {"RE-2026-", "RE-2027-", "GS-2026-12-", "GS-2027-01-"}},
        // The yearly range runs on through the turn of the month. Its own texts: the first
        // turn's ranges have issued RE-2027-0001 … in the same database already.
        {"Monatswechsel",
         "2027-03-31 23:59:59",
         "2027-04-01 00:00:00",
         {"RF-2027-", "GT-2027-03-", "GT-2027-04-"}},
    };
    const int kPerProcess = 25;
    const std::string exe = testing::SiblingProgram("team_range_child");
    for (size_t t = 0; t < std::size(turns); ++t) {
        const Turn& turn = turns[t];
        SCOPED_TRACE(turn.what);
        const std::string yearly = "Wende" + std::to_string(t) + "RE";
        const std::string monthly = "Wende" + std::to_string(t) + "GS";
        Forget({yearly, monthly});
        testing::TempFolder folder;
        const std::string clock = folder.path() + "/clock.txt";
        platform.now = *journal::ParseTime(turn.before);
        auto source = OpenNumberSource();
        source->SaveRange(RangeOf(yearly, t == 0 ? "RE-" : "RF-", kPrefixYYYY, Restart::Yearly),
                          true);
        source->SaveRange(
            RangeOf(monthly, t == 0 ? "GS-" : "GT-", kPrefixYYYY_MM, Restart::Monthly), true);

        std::vector<std::unique_ptr<ChildProcess>> children;
        std::vector<std::string> outputs;
        for (int i = 0; i < 6; ++i) {
            outputs.push_back(folder.path() + "/out" + std::to_string(i) + ".txt");
            children.push_back(std::make_unique<ChildProcess>(
                std::vector<std::string>{exe, platform.app_data, i % 2 ? monthly : yearly,
                                         std::to_string(kPerProcess), clock},
                outputs.back()));
            ASSERT_TRUE(children.back()->started());
        }
        SetClock(clock, turn.before);
        // Midnight comes once each child has drawn its first third and waits for it.
        testing::WaitForLines(outputs, 6 * (kPerProcess / 3));
        SetClock(clock, turn.after);
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->Wait(), 0) << testing::LinesOf(outputs[i] + ".err").size();

        std::map<std::string, std::multiset<int>> counters;  // number prefix -> counters
        for (const std::string& out : outputs)
            for (const std::string& number : testing::LinesOf(out)) {
                size_t cut = number.size() - 4;
                counters[number.substr(0, cut)].insert(std::stoi(number.substr(cut)));
            }
        size_t total = 0;
        for (const auto& [prefix, drawn] : counters) {
            EXPECT_TRUE(turn.periods.count(prefix)) << prefix;
            int expected = 1;
            for (int c : drawn) EXPECT_EQ(c, expected++) << prefix;  // gap-free, none twice
            total += drawn.size();
        }
        EXPECT_EQ(total, 6u * kPerProcess);
        for (const std::string& prefix : turn.periods)
            EXPECT_FALSE(counters[prefix].empty()) << prefix << " never drawn";

        for (const std::string& range : {yearly, monthly}) {
            journal::CheckReport report = source->CheckRange(range);
            EXPECT_TRUE(report.Passed()) << range;
            EXPECT_TRUE(report.gaps.empty()) << range;
            EXPECT_TRUE(report.log_differences.empty()) << range;
            EXPECT_EQ(report.issued, 3 * kPerProcess) << range;
            ChildProcess check({testing::SiblingProgram("vexo"), "--app-data", platform.app_data,
                                "check", "--range", range},
                               folder.path() + "/check.txt");
            EXPECT_EQ(check.Wait(), 0) << range;
        }
    }
}

// A clock set back after a restart never restarts the range again: the counter runs on, and
// a number that would repeat is refused rather than issued twice.
TEST_F(TeamRanges, ClockSetBackAfterARestartRepeatsNoNumber) {
    Forget({"Zurueck"});
    auto source = OpenNumberSource();
    platform.now = {2026, 12, 31, 23, 0, 0};
    source->SaveRange(RangeOf("Zurueck", "RE-", kPrefixYYYY, Restart::Yearly), true);
    EXPECT_EQ(source->DrawFrom("Zurueck", "").number, "RE-2026-0001");
    EXPECT_EQ(source->DrawFrom("Zurueck", "").number, "RE-2026-0002");
    platform.now = {2027, 1, 1, 0, 0, 1};
    EXPECT_EQ(source->DrawFrom("zurueck", "").number, "RE-2027-0001");  // names in any case
    platform.now = {2026, 12, 31, 23, 59, 0};
    EXPECT_NE(Message([&] {
                  source->DrawFrom("Zurueck", "");
              }).find("Die Nummer RE-2026-0002 wurde bereits am"),
              std::string::npos);
    platform.now = {2027, 1, 1, 0, 1, 0};
    EXPECT_EQ(source->DrawFrom("Zurueck", "").number, "RE-2027-0002");
    journal::CheckReport report = source->CheckRange("Zurueck");
    EXPECT_TRUE(report.Passed());
    EXPECT_TRUE(report.gaps.empty());
}

// "Standard" is this PC's team range; the range table's other rows go by their names, and an
// unknown or inactive one is refused with nothing drawn.
TEST_F(TeamRanges, StandardIsThePcsRangeAndOtherRowsGoByName) {
    Forget({"Gutschrift7"});
    platform.now = {2027, 5, 2, 9, 0, 0};
    auto source = OpenNumberSource();
    source->SaveRange(RangeOf("Gutschrift7", "GS-", kPrefixYYYY, Restart::Yearly), true);
    EXPECT_EQ(source->DrawFrom(kStandardRange, "").number, "RE-0001");
    EXPECT_EQ(source->DrawFrom("Gutschrift7", "").number, "GS-2027-0001");
    EXPECT_EQ(source->DrawFrom("Standard", "").number, "RE-0002");
    EXPECT_EQ(source->DrawFrom(config.range, "").number, "RE-0003");

    std::vector<Range> ranges = source->ReadRanges();
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].name, "Standard");
    EXPECT_EQ(ranges[0].next_counter, 4);
    auto gs = std::find_if(ranges.begin(), ranges.end(),
                           [](const Range& r) { return r.name == "Gutschrift7"; });
    ASSERT_NE(gs, ranges.end());
    EXPECT_EQ(gs->restart, Restart::Yearly);
    EXPECT_EQ(gs->period, "2027");
    EXPECT_EQ(source->ReadNextNumberOf("Gutschrift7"), "GS-2027-0002");

    // The PC's own row is taken, under its name as under "Standard".
    for (const std::string& taken : {config.range, std::string("standard")})
        EXPECT_NE(Message([&] {
                      source->SaveRange(RangeOf(taken, "X-", kPrefixNone, Restart::Never), true);
                  }).find("gibt es bereits"),
                  std::string::npos)
            << taken;
    EXPECT_NE(Message([&] {
                  source->DrawFrom("Angebot7", "");
              }).find("Einen Nummernbereich \"Angebot7\" gibt es nicht. Vorhanden: Standard"),
              std::string::npos);
    Range off = *gs;
    off.active = false;
    source->SaveRange(off, false);
    EXPECT_EQ(Message([&] { source->DrawFrom("Gutschrift7", ""); }),
              InactiveRangeMessage("Gutschrift7"));
    EXPECT_EQ(Number("SELECT next_counter FROM vexo_ranges WHERE name = 'Gutschrift7'"), 2);
    EXPECT_NE(Message([&] {
                  Range standard = ranges[0];
                  standard.active = false;
                  source->SaveRange(standard, false);
              }).find("\"Standard\" kann nicht deaktiviert werden"),
              std::string::npos);
}

// A rule that could repeat numbers is refused when a range is added or changed, and nothing
// changes in the database.
TEST_F(TeamRanges, RulesThatCouldRepeatNumbersAreRefused) {
    struct Case {
        int32_t prefix;
        Restart restart;
        const char* says;
    } cases[] = {
        {kPrefixNone, Restart::Yearly, "enthalten kein Jahr"},
        {kPrefixYYYY, Restart::Monthly, "nicht Jahr und Monat"},
        {kPrefixJ, Restart::Yearly, "einstelliges Jahr"},
    };
    Forget({"Wiederholt", "Bleibt"});
    auto source = OpenNumberSource();
    source->SaveRange(RangeOf("Bleibt", "B-", kPrefixNone, Restart::Never), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_NE(Message([&] {
                      source->SaveRange(RangeOf("Wiederholt", "W-", c.prefix, c.restart), true);
                  }).find(c.says),
                  std::string::npos);
        EXPECT_EQ(Number("SELECT COUNT(*) FROM vexo_ranges WHERE name = 'Wiederholt'"), 0);
        EXPECT_NE(Message([&] {
                      source->SaveRange(RangeOf("Bleibt", "B-", c.prefix, c.restart), false);
                  }).find(c.says),
                  std::string::npos);
        EXPECT_EQ(Number("SELECT restart_rule FROM vexo_ranges WHERE name = 'Bleibt'"), 0);
    }
}

// The PCs' role draws from a range that restarts (its rights cover the rule columns) but may
// not add a range; the message names the owner and the command.
TEST_F(TeamRanges, ThePcsRoleDrawsFromRangesButOnlyTheOwnerAddsThem) {
    Forget({"Filiale9", "Neu9"});
    platform.now = {2027, 6, 1, 8, 0, 0};
    OpenNumberSource()->SaveRange(RangeOf("Filiale9", "F-", kPrefixYYYY_MM, Restart::Monthly),
                                  true);
    Sql("DROP ROLE IF EXISTS vexo_ranges_pc", true);
    Sql("CREATE ROLE vexo_ranges_pc LOGIN IN ROLE vexo_issuer");
    UseConnection(AsUser(admin, "vexo_ranges_pc"));
    auto pc = OpenNumberSource();
    EXPECT_EQ(pc->DrawFrom("Filiale9", "").number, "F-2027-06-0001");
    platform.now = {2027, 7, 1, 8, 0, 0};
    EXPECT_EQ(pc->DrawFrom("Filiale9", "").number, "F-2027-07-0001");
    std::string refused =
        Message([&] { pc->SaveRange(RangeOf("Neu9", "N-", kPrefixNone, Restart::Never), true); });
    EXPECT_NE(refused.find("nur der Eigentümer der Team-Datenbank"), std::string::npos) << refused;
    EXPECT_NE(refused.find("vexo range add Neu9"), std::string::npos) << refused;
    EXPECT_EQ(Number("SELECT COUNT(*) FROM vexo_ranges WHERE name = 'Neu9'"), 0);
    EXPECT_TRUE(pc->CheckRange("Filiale9").Passed());
}

// The tables as the release before ranges had rules created them.
const char* const kOldTables[] = {
    "CREATE TABLE vexo_ranges (name VARCHAR(50) NOT NULL PRIMARY KEY, text_before VARCHAR(255) "
    "NOT NULL DEFAULT '', prefix INTEGER NOT NULL DEFAULT 0, sep INTEGER NOT NULL DEFAULT 0, "
    "text_after VARCHAR(255) NOT NULL DEFAULT '', padding INTEGER NOT NULL DEFAULT 3, "
    "leading_text INTEGER NOT NULL DEFAULT 0, next_counter INTEGER NOT NULL DEFAULT 1 CHECK "
    "(next_counter >= 1))",
    "CREATE TABLE vexo_issue_log (range_name VARCHAR(50) NOT NULL REFERENCES vexo_ranges "
    "(name), counter INTEGER NOT NULL, number VARCHAR(1000) NOT NULL, issued_at TIMESTAMP(0) "
    "NOT NULL, application VARCHAR(255) NOT NULL, user_login VARCHAR(255) NOT NULL, machine "
    "VARCHAR(255) NOT NULL, status VARCHAR(40) NOT NULL, PRIMARY KEY (range_name, counter))",
    "CREATE TABLE vexo_journal (range_name VARCHAR(50) NOT NULL REFERENCES vexo_ranges (name), "
    "sequence_no BIGINT NOT NULL, kind VARCHAR(40) NOT NULL, number VARCHAR(1000) NOT NULL, "
    "counter BIGINT NOT NULL, local_time TIMESTAMP(0) NOT NULL, utc_time TIMESTAMP(0) NOT "
    "NULL, application VARCHAR(255) NOT NULL, user_login VARCHAR(255) NOT NULL, machine "
    "VARCHAR(255) NOT NULL, reason VARCHAR(1000) NOT NULL, refers_to BIGINT NOT NULL, hash "
    "CHAR(64) NOT NULL, PRIMARY KEY (range_name, sequence_no))",
    "CREATE INDEX vexo_issue_log_issued_at ON vexo_issue_log (range_name, issued_at, counter)",
    "CREATE INDEX vexo_issue_log_application ON vexo_issue_log (range_name, application, "
    "counter)",
    "CREATE INDEX vexo_issue_log_user_login ON vexo_issue_log (range_name, user_login, counter)",
    "CREATE INDEX vexo_issue_log_machine ON vexo_issue_log (range_name, machine, counter)",
    "CREATE INDEX vexo_issue_log_status ON vexo_issue_log (range_name, status, counter)",
    "INSERT INTO vexo_ranges (name, text_before, padding) VALUES ('Standard', 'RE-', 3)",
    "GRANT SELECT, UPDATE ON vexo_ranges TO vexo_issuer",
    "GRANT SELECT, INSERT ON vexo_issue_log TO vexo_issuer",
    "GRANT UPDATE (status) ON vexo_issue_log TO vexo_issuer",
    "GRANT SELECT, INSERT ON vexo_journal TO vexo_issuer",
};

// A database of the previous release keeps issuing without upgrade, refuses a rule until
// init has added the columns, and after init issues on, restarting by the number's date.
TEST_F(TeamRanges, AnOlderDatabaseKeepsIssuingAndIsUpgradedByInit) {
    Sql("DROP DATABASE IF EXISTS vexo_old_ranges");
    Sql("CREATE DATABASE vexo_old_ranges");
    std::string old = cluster;
    old.replace(old.find("Database=vexo;"), 14, "Database=vexo_old_ranges;");
    {
        odbc::Connection db(old, 5);
        for (const char* sql : kOldTables) db.Execute(sql);
    }
    platform.WriteDataFile("vexo.ini", "[Team]\r\nConnection=" + old + "\r\nRange=Standard\r\n");
    platform.now = {2027, 12, 31, 18, 0, 0};
    auto source = OpenNumberSource();
    EXPECT_EQ(source->DrawFrom(kStandardRange, "").number, "RE-0001");
    EXPECT_EQ(source->DrawFrom("Standard", "").number, "RE-0002");
    ASSERT_EQ(source->ReadRanges().size(), 1u);
    EXPECT_EQ(source->ReadRanges()[0].restart, Restart::Never);
    Range yearly = RangeOf("Standard", "RE-", kPrefixYYYY, Restart::Yearly);
    yearly.next_counter = 3;
    EXPECT_NE(Message([&] { source->SaveRange(yearly, false); }).find("\"vexo team init\""),
              std::string::npos);
    EXPECT_EQ(source->ReadNextNumberOf(kStandardRange), "RE-0003");  // nothing changed

    // A PC's login may not alter the tables: its init leaves the database as it was.
    Sql("DROP ROLE IF EXISTS vexo_old_pc", true);
    Sql("CREATE ROLE vexo_old_pc LOGIN IN ROLE vexo_issuer");
    team::TeamConfig pc{AsUser(old, "vexo_old_pc"), "Standard"};
    team::TeamStore(pc).ranges.Init(pc.range, {});
    EXPECT_FALSE(team::TeamStore(pc).connection.HasRangeRules());
    EXPECT_EQ(team::TeamStore(pc).issue.Draw(pc.range, "").number, "RE-0003");

    team::TeamConfig owner{old, "Standard"};
    team::TeamStore(owner).ranges.Init(owner.range, {});
    team::TeamStore(owner).ranges.Init(owner.range, {});  // a second run finds nothing to add
    auto upgraded = OpenNumberSource();
    EXPECT_TRUE(team::TeamStore(owner).connection.HasRangeRules());
    EXPECT_EQ(upgraded->DrawFrom(kStandardRange, "").number, "RE-0004");
    yearly.next_counter = 5;
    upgraded->SaveRange(yearly, false);
    EXPECT_EQ(upgraded->ReadNextNumberOf(kStandardRange),
              "RE-2027-0005");  // the counter runs on this year
    EXPECT_EQ(upgraded->DrawFrom(kStandardRange, "").number, "RE-2027-0005");
    platform.now = {2028, 1, 1, 0, 0, 0};
    EXPECT_EQ(upgraded->DrawFrom(kStandardRange, "").number, "RE-2028-0001");
    EXPECT_EQ(upgraded->DrawFrom(kStandardRange, "").number, "RE-2028-0002");
    journal::CheckReport report = upgraded->Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_TRUE(report.gaps.empty());
    EXPECT_TRUE(report.log_differences.empty());
    EXPECT_EQ(report.issued, 7);

    // The log viewer's pages follow each other by key across the periods, and its indexes
    // were made anew with the period in them.
    std::vector<std::string> listed;
    {
        team::TeamStore viewer(owner);
        for (auto page = viewer.log.ReadLogPage(owner.range, {}, 0, 2); !page.empty();
             page = viewer.log.ReadLogPageAfter(owner.range, {}, page.back(), 2))
            for (const auto& row : page) listed.push_back(row.number);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"RE-0001", "RE-0002", "RE-0003", "RE-0004",
                                                "RE-2027-0005", "RE-2028-0001", "RE-2028-0002"}));
    {
        odbc::Connection db(old, 5);
        auto defs = db.Query(
            "SELECT indexdef FROM pg_indexes WHERE tablename = 'vexo_issue_log' AND indexname "
            "<> 'vexo_issue_log_pkey'",
            {}, {odbc::Column::Text});
        EXPECT_EQ(defs.size(), 5u);
        for (const auto& def : defs)
            EXPECT_NE(def[0].text.find("counter_period, counter)"), std::string::npos)
                << def[0].text;
    }
    upgraded.reset();
    source.reset();
    Sql("DROP DATABASE vexo_old_ranges");
}

}  // namespace
}  // namespace vexo
