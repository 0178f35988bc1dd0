// The team's journal against a real PostgreSQL server: every number recorded in the issue's
// transaction and chained, checked before it is issued, voided, checked whole and exported;
// the PCs' role may add to it but never change it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "error.h"
#include "issue_log.h"
#include "number_source.h"
#include "team_errors.h"
#include "team_fixture.h"

namespace vexo {
namespace {

using journal::GapReason;
using journal::Kind;
using testing::AsUser;
using testing::Message;
using testing::TeamTest;

class TeamJournal : public TeamTest {
protected:
    std::vector<journal::Entry> Entries() {
        return team::TeamStore(config).journal.ReadJournal(config.range, 0, 1000);
    }
    journal::CheckReport Check() {
        team::TeamStore store(config);
        return team::CheckJournal(store);
    }
    void Draws(int n) {
        team::TeamStore store(config);
        for (int i = 0; i < n; ++i) store.issue.Draw(config.range, "Excel 12.0");
    }
    std::string Where(int64_t sequence) const {
        return " WHERE range_name = " + Quoted() + " AND sequence_no = " + std::to_string(sequence);
    }
};

TEST_F(TeamJournal, EachIssueIsAChainedEntryWithWhoWhenAndWhere) {
    platform.now = {2026, 12, 13, 9, 30, 5};
    Draws(3);
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    std::string previous = journal::kFirstPreviousHash;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        EXPECT_EQ(e.sequence, static_cast<int64_t>(i + 1));
        EXPECT_EQ(e.kind, Kind::Issued);
        EXPECT_EQ(e.counter, static_cast<int64_t>(i + 1));
        EXPECT_EQ(e.number, "RE-000" + std::to_string(i + 1));
        EXPECT_EQ(e.range, config.range);
        EXPECT_EQ(FormatLogTime(e.local_time), "2026-12-13 09:30:05");
        EXPECT_EQ(e.application, "Excel 12.0");
        EXPECT_EQ(e.user, GetLogonUserName());
        EXPECT_EQ(e.machine, team::MachineName());
        EXPECT_EQ(e.hash, journal::ChainHash(previous, e)) << "entry " << e.sequence;
        previous = e.hash;
    }
    auto report = Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_EQ(report.entries, 3);
    EXPECT_EQ(report.issued, 3);
    EXPECT_EQ(report.first_number, "RE-0001");
    EXPECT_EQ(report.last_number, "RE-0003");
    EXPECT_TRUE(report.gaps.empty());
    EXPECT_TRUE(report.log_differences.empty());
}

// Entries changed, removed or added behind Vexo's back, by the database's owner: the check
// names the first entry that fails.
TEST_F(TeamJournal, TamperingWithTheJournalIsFoundAndTheEntryNamed) {
    struct Case {
        const char* what;
        std::string statement;  // completed by the entry it touches
        int64_t touches;
        int64_t broken_at;
    } cases[] = {
        {"number changed", "UPDATE vexo_journal SET number = 'RE-0099'", 3, 3},
        {"application changed", "UPDATE vexo_journal SET application = 'Word'", 2, 2},
        {"entry removed", "DELETE FROM vexo_journal", 2, 2},
        {"entry renumbered", "UPDATE vexo_journal SET sequence_no = 7", 5, 5},
        {"entry inserted",
         "INSERT INTO vexo_journal SELECT range_name, 6, kind, 'RE-0100', 100, local_time, "
         "utc_time, application, user_login, machine, reason, refers_to, hash FROM vexo_journal",
         5, 6},
    };
    for (const auto& c : cases) {
        SetUp();
        Draws(5);
        ASSERT_TRUE(Check().Passed());
        Sql(c.statement + Where(c.touches));
        auto report = Check();
        EXPECT_FALSE(report.Passed()) << c.what;
        ASSERT_TRUE(report.broken) << c.what;
        EXPECT_EQ(report.broken->sequence, c.broken_at) << c.what;
    }
}

TEST_F(TeamJournal, ALogRowThatDiffersFromTheJournalIsNamed) {
    Draws(3);
    Sql("UPDATE vexo_issue_log SET number = 'RE-0777' WHERE counter = 2 AND range_name = " +
        Quoted());
    auto report = Check();
    EXPECT_TRUE(report.Passed());  // the chain is intact; the log is not the proof
    ASSERT_EQ(report.log_differences.size(), 1u);
    EXPECT_EQ(report.log_differences[0].log_line, 2);
    EXPECT_NE(report.log_differences[0].what.find("RE-0777"), std::string::npos);
    EXPECT_NE(report.log_differences[0].what.find("RE-0002"), std::string::npos);
}

// A counter set back by hand in the database: the number text is in the journal, so the issue
// is refused with when it was issued and what to set, and nothing changes.
TEST_F(TeamJournal, ANumberInTheJournalIsNeverIssuedAgain) {
    platform.now = {2026, 1, 2, 8, 0, 0};
    Draws(3);
    // The log row of 0002 gone as well: only the journal still knows the number.
    Sql("DELETE FROM vexo_issue_log WHERE counter = 2 AND range_name = " + Quoted());
    Sql("UPDATE vexo_ranges SET next_counter = 2 WHERE name = " + Quoted());
    team::TeamStore store(config);
    std::string text = Message([&] { store.issue.Draw(config.range, "Makro "); });
    EXPECT_NE(text.find("RE-0002"), std::string::npos) << text;
    EXPECT_NE(text.find("am 02.01.2026 um 08:00:00 vergeben (Journal, Bereich " + config.range +
                        ", Eintrag 2)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("über dem höchsten vergebenen (3)"), std::string::npos) << text;
    EXPECT_EQ(Number("SELECT next_counter FROM vexo_ranges WHERE name = " + Quoted()), 2);
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_EQ(store.log.LogSize(config.range), 2);
}

TEST_F(TeamJournal, VoidingRecordsTheReasonAndMarksTheLogAndIsRefusedTwiceOrForUnknownNumbers) {
    Draws(2);
    team::TeamStore store(config);
    store.journal.Void(config.range, "RE-0001", "Fehldruck", "vexo");
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].kind, Kind::Voided);
    EXPECT_EQ(entries[2].number, "RE-0001");
    EXPECT_EQ(entries[2].counter, 1);
    EXPECT_EQ(entries[2].reason, "Fehldruck");
    EXPECT_EQ(entries[2].refers_to, 1);
    EXPECT_EQ(store.log.ReadLog(config.range, 0, 1).at(0).status, "storniert");

    struct Refused {
        std::string number, reason, expected;
    } refused[] = {
        {"RE-0001", "nochmal", "bereits am"},
        {"RE-0009", "Test", "nie vergeben"},
        {"RE-0002", "  ", "Grund"},
    };
    for (const auto& r : refused) {
        std::string text =
            Message([&] { store.journal.Void(config.range, r.number, r.reason, "vexo"); });
        EXPECT_NE(text.find(r.expected), std::string::npos) << r.number << ": " << text;
        EXPECT_NE(text.find(r.number), std::string::npos) << text;
    }
    EXPECT_EQ(Entries().size(), 3u);
    // A voided number stays taken.
    EXPECT_EQ(store.issue.Draw(config.range, "Makro ").number, "RE-0003");
    auto report = Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_EQ(report.voided, 1);
    ASSERT_EQ(report.gaps.size(), 1u);
    EXPECT_EQ(report.gaps[0].reason, GapReason::Voided);
    EXPECT_EQ(report.gaps[0].first_counter, 1);
}

TEST_F(TeamJournal, GapsAreExplainedByACounterSetOrANumberNotPlacedButNotByAHandEdit) {
    team::TeamStore store(config);
    store.issue.Draw(config.range, "Makro ");  // 1
    team::Range range = store.ranges.ReadRange(config.range);
    range.next_counter = 10;
    store.ranges.SaveRange(config.range, range);  // 2..9 skipped, recorded
    store.issue.Draw(config.range, "Makro ");     // 10
    Sql("UPDATE vexo_ranges SET next_counter = 20 WHERE name = " + Quoted());  // 11..19
    team::Issued issued = store.issue.Draw(config.range, "Makro ");            // 20
    store.issue.MarkNotPlaced(issued, "Zelle gesperrt");

    auto report = Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_EQ(report.counter_sets, 1);
    EXPECT_EQ(report.not_placed, 1);
    struct Expected {
        int64_t first, last;
        GapReason reason;
    } expected[] = {{2, 9, GapReason::CounterSet},
                    {11, 19, GapReason::Unexplained},
                    {20, 20, GapReason::NotPlaced}};
    ASSERT_EQ(report.gaps.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(report.gaps[i].first_counter, expected[i].first) << i;
        EXPECT_EQ(report.gaps[i].last_counter, expected[i].last) << i;
        EXPECT_EQ(report.gaps[i].reason, expected[i].reason) << i;
    }
}

// A database from before the journal: its log rows become the journal's first entries at the
// next "vexo team init", so a number logged then is refused too.
TEST_F(TeamJournal, InitTakesAnOlderLogIntoTheJournal) {
    Draws(3);
    team::TeamStore(config).issue.MarkNotPlaced({config.range, "RE-0003", 3, 3, "", "", {}},
                                                "Zelle gesperrt");
    Sql("DELETE FROM vexo_journal WHERE range_name = " + Quoted());
    team::TeamStore(config).ranges.Init(config.range, {});
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, Kind::TakenOver);
    EXPECT_EQ(entries[0].number, "RE-0001");
    EXPECT_EQ(entries[2].reason, "aus dem Team-Log, nicht eingefügt");
    auto report = Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_EQ(report.issued, 3);
    EXPECT_TRUE(report.log_differences.empty());
    // A second init takes nothing again.
    team::TeamStore(config).ranges.Init(config.range, {});
    EXPECT_EQ(Entries().size(), 3u);

    Sql("DELETE FROM vexo_issue_log WHERE counter = 2 AND range_name = " + Quoted());
    Sql("UPDATE vexo_ranges SET next_counter = 2 WHERE name = " + Quoted());
    std::string text = Message([&] { team::TeamStore(config).issue.Draw(config.range, "Makro "); });
    EXPECT_NE(text.find("Die Nummer RE-0002"), std::string::npos) << text;
}

// PCs on one range at once: the row lock orders their entries, so the chain has no fork.
TEST_F(TeamJournal, ConcurrentIssuersKeepOneUnbrokenChain) {
    constexpr int kThreads = 4, kDraws = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&] { Draws(kDraws); });
    for (auto& t : threads) t.join();
    auto report = Check();
    EXPECT_TRUE(report.Passed()) << (report.broken ? report.broken->what : "");
    EXPECT_EQ(report.issued, kThreads * kDraws);
    EXPECT_TRUE(report.duplicates.empty());
    EXPECT_TRUE(report.gaps.empty());
}

// "vexo team init" gives the PCs' role INSERT and SELECT on the journal and nothing more.
TEST_F(TeamJournal, ThePcsRoleAddsToTheJournalButCannotChangeOrDeleteIt) {
    Sql("DROP ROLE IF EXISTS vexo_journal_pc", true);
    Sql("CREATE ROLE vexo_journal_pc LOGIN IN ROLE vexo_issuer");
    Sql("REVOKE ALL ON vexo_journal FROM vexo_issuer");
    team::TeamStore(config).ranges.Init(config.range,
                                        {});  // grants again, as init does on every run
    team::TeamConfig pc{AsUser(admin, "vexo_journal_pc"), config.range};
    team::TeamStore store(pc);
    EXPECT_EQ(store.issue.Draw(pc.range, "Makro ").number, "RE-0001");
    store.journal.Void(pc.range, "RE-0001", "Test", "vexo");
    EXPECT_TRUE(team::CheckJournal(store).Passed());

    odbc::Connection db(pc.connection, 5);
    for (const std::string sql : {"UPDATE vexo_journal SET reason = 'x'",
                                  "DELETE FROM vexo_journal", "TRUNCATE vexo_journal"}) {
        try {
            db.Execute(sql);
            ADD_FAILURE() << sql << " was allowed";
        } catch (const odbc::Failure& f) {
            EXPECT_EQ(team::Classify(f), team::Trouble::NoRights) << sql << ": " << f.what();
        }
    }
    EXPECT_EQ(Entries().size(), 2u);
}

// The number source in team mode, as the add-in, the automation object and "vexo" use it.
TEST_F(TeamJournal, TheTeamNumberSourceIssuesVoidsChecksAndExports) {
    platform.WriteDataFile("vexo.ini",
                           "[Team]\r\nConnection=" + admin + "\r\nRange=" + config.range + "\r\n");
    auto source = OpenNumberSource();
    Drawn drawn = source->DrawFrom(kStandardRange, "Makro ");
    EXPECT_EQ(drawn.number, "RE-0001");
    // Another PC draws before this one composes the next number: it is still the one after
    // the number drawn here.
    team::TeamStore(config).issue.Draw(config.range, "Makro ");
    EXPECT_EQ(drawn.next_number, "RE-0002");
    EXPECT_EQ(source->ReadNextNumberOf(kStandardRange), "RE-0003");

    EXPECT_THROW(source->IssueFrom(
                     kStandardRange, [] { return std::string("Word 11.0"); },
                     [](const std::string&) { throw Error("gesperrt"); }),
                 Error);
    EXPECT_EQ(
        source->IssueFrom(
            kStandardRange, [] { return std::string("Word 11.0"); }, [](const std::string&) {}),
        "RE-0004");
    source->Void("RE-0004", "Fehlbuchung", "vexo");
    Range standard = source->ReadRanges().front();
    standard.next_counter = 8;
    source->SaveRange(standard, false);

    auto report = source->Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_EQ(report.entries, 7);  // 4 issued, 1 not placed, 1 voided, 1 counter set

    testing::TempFolder out;
    ExportResult result = source->Export(out.path() + "/pruefung", {});
    EXPECT_EQ(result.entries, 7);
    EXPECT_EQ(result.files.size(), 4u);  // the DTD beside index.xml too
    std::ifstream table(out.path() + "/pruefung/vexojournal.csv", std::ios::binary);
    std::stringstream text;
    text << table.rdbuf();
    EXPECT_NE(text.str().find("Fehlbuchung"), std::string::npos);
    EXPECT_NE(text.str().find(config.range), std::string::npos);
}

}  // namespace
}  // namespace vexo

namespace vexo {
namespace {

// Numbers are one across the database: a range forming another's numbers is refused with the
// files' text, the database itself refuses a second issuing row, and init on a database that
// already holds a number twice names it and changes nothing.
TEST_F(TeamJournal, ANumberIsIssuedOnceAcrossAllRanges) {
    team::Range twin;
    twin.name = "Zwilling";
    twin.format.TextBefore = "RE-";
    twin.format.Width = 4;
    team::TeamStore(config).ranges.AddRange(twin);
    Draws(1);
    team::TeamConfig other{config.connection, twin.name};
    std::string text = Message([&] { team::TeamStore(other).issue.Draw(other.range, "Makro "); });
    EXPECT_NE(text.find("im Nummernbereich \"" + config.range +
                        "\" vergeben; der Nummernbereich \"Zwilling\" bildet dieselben Nummern"),
              std::string::npos)
        << text;
    EXPECT_EQ(team::TeamStore(other).issue.ReadNextNumber(other.range), "RE-0001")
        << "nothing drawn";
    EXPECT_EQ(Number("SELECT COUNT(*) FROM vexo_issue_log WHERE range_name = 'Zwilling'"), 0);

    // Past Vexo, by hand: the database refuses it.
    const std::string copy =
        "INSERT INTO vexo_journal SELECT 'Zwilling', 1, kind, number, counter, local_time, "
        "utc_time, application, user_login, machine, reason, refers_to, hash, counter_period "
        "FROM vexo_journal WHERE range_name = " +
        Quoted();
    EXPECT_THROW(Sql(copy), odbc::Failure);

    // A database from before the index, holding the number twice.
    Sql("DROP INDEX vexo_journal_issued");
    Sql(copy);
    const int64_t entries = Number("SELECT COUNT(*) FROM vexo_journal");
    team::Range start;
    start.name = config.range;
    text = Message([&] { team::TeamStore(config).ranges.Init(config.range, start); });
    EXPECT_NE(text.find("RE-0001 (Nummernbereiche \"" + config.range + "\", \"Zwilling\")"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Es wurde nichts geändert"), std::string::npos) << text;
    EXPECT_EQ(Number("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'vexo_journal_issued'"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM vexo_journal"), entries);
    EXPECT_EQ(Check().duplicates.size(), 1u);

    // Once the owner has settled it, init makes the index.
    Sql("DELETE FROM vexo_journal WHERE range_name = 'Zwilling'");
    team::TeamStore(config).ranges.Init(config.range, start);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'vexo_journal_issued'"), 1);
}

}  // namespace
}  // namespace vexo
