// The dialogs' team logic against a real PostgreSQL server: the range's options, the
// connection entries, the seller settings, and the log read in pages in every order.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "counter.h"
#include "error.h"
#include "options_entries.h"
#include "seller_entries.h"
#include "settings.h"
#include "team_connection.h"
#include "team_fixture.h"
#include "team_log_rows.h"

namespace vexo {
namespace {

using forms::OptionsEntries;
using forms::RangeSave;
using testing::TeamTest;

TEST_F(TeamTest, OptionsShowTheRangeAndSaveFormatAndCounterTogether) {
    OptionsEntries e = forms::LoadRangeOptionsEntries(*team::OpenTeamNumberSource(config));
    EXPECT_EQ(e.text_before, "RE-");
    EXPECT_EQ(e.counter_text, "1");
    EXPECT_EQ(e.padding_index, 3);
    EXPECT_EQ(forms::ComposePreview(e, platform.now), "RE-0001");

    e.text_before = "RG ";
    e.prefix_index = 3;
    e.sep_index = 2;
    e.counter_text = "17";
    e.leading_text = true;
    EXPECT_EQ(forms::SaveRangeOptionsEntries(*team::OpenTeamNumberSource(config), e),
              RangeSave::Saved);
    EXPECT_TRUE(platform.messages.empty());
    team::TeamStore store(config);
    EXPECT_EQ(store.issue.ReadNextNumber(config.range), "0017RG 2008-03");
    EXPECT_EQ(forms::LoadRangeOptionsEntries(*team::OpenTeamNumberSource(config)).counter_text,
              "17");
    // The local settings are untouched.
    EXPECT_FALSE(platform.DataFileExists("vexo.ini"));
}

TEST_F(TeamTest, OptionsRefuseACounterAtOrBelowTheHighestIssuedAndChangeNothing) {
    team::TeamStore store(config);
    for (int i = 0; i < 5; ++i) store.issue.Draw(config.range, "Makro ");
    struct Case {
        const char* counter;
        RangeSave result;
        const char* message;  // part of the German message; empty: none
    };
    for (Case c : {Case{"5", RangeSave::CounterRefused, "Geben Sie mindestens 6 ein."},
                   Case{"1", RangeSave::CounterRefused, "Geben Sie mindestens 6 ein."},
                   Case{"abc", RangeSave::CounterRefused, "keine gültige Ganzzahl"},
                   Case{"0", RangeSave::CounterRefused, "keine gültige Ganzzahl"},
                   Case{"6", RangeSave::Saved, ""}}) {
        platform.messages.clear();
        OptionsEntries e = forms::LoadRangeOptionsEntries(*team::OpenTeamNumberSource(config));
        std::string before = store.issue.ReadNextNumber(config.range);
        e.text_after = "/X";
        e.counter_text = c.counter;
        EXPECT_EQ(forms::SaveRangeOptionsEntries(*team::OpenTeamNumberSource(config), e), c.result)
            << c.counter;
        if (*c.message) {
            ASSERT_EQ(platform.messages.size(), 1u) << c.counter;
            EXPECT_NE(platform.messages[0].find(c.message), std::string::npos)
                << platform.messages[0];
            EXPECT_EQ(store.issue.ReadNextNumber(config.range), before) << "the format neither";
        } else {
            EXPECT_TRUE(platform.messages.empty());
            EXPECT_EQ(store.issue.ReadNextNumber(config.range), "RE-/X0006");
        }
    }
}

TEST_F(TeamTest, OptionsOnAnUnreachableServerFailWithAGermanMessage) {
    team::TeamConfig down{"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=vexo;UID=x",
                          config.range};
    EXPECT_THROW(forms::LoadRangeOptionsEntries(*team::OpenTeamNumberSource(down)), Error);
    OptionsEntries e;
    e.counter_text = "10";
    EXPECT_EQ(forms::SaveRangeOptionsEntries(*team::OpenTeamNumberSource(down), e),
              RangeSave::Failed);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].rfind("Der Team-Server ist nicht erreichbar.", 0), 0u)
        << platform.messages[0];
}

TEST_F(TeamTest, ConnectionEntriesAreTestedAndStoredWithoutPassword) {
    EXPECT_EQ(forms::LoadTeamConnectionEntries().connection, "");
    EXPECT_EQ(forms::LoadTeamConnectionEntries().range, "Standard");

    // A password is refused before any connection, and nothing is written.
    for (const char* secret : {";PWD=geheim", "; Password = geheim"}) {
        forms::TeamConnectionEntries with{admin + secret, config.range};
        auto test = forms::TestTeamConnection(with);
        EXPECT_FALSE(test.ok);
        EXPECT_NE(test.text.find("keine Kennwörter im Klartext"), std::string::npos);
        EXPECT_FALSE(forms::SaveTeamConnectionEntries(with));
    }
    EXPECT_FALSE(platform.DataFileExists("vexo.ini"));

    auto unknown = forms::TestTeamConnection({admin, config.range + "_neu"});
    EXPECT_TRUE(unknown.ok);
    EXPECT_NE(unknown.text.find("gibt es noch nicht"), std::string::npos) << unknown.text;
    auto down = forms::TestTeamConnection(
        {"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;UID=x", config.range});
    EXPECT_FALSE(down.ok);
    EXPECT_EQ(down.text.rfind("Der Team-Server ist nicht erreichbar.", 0), 0u) << down.text;

    forms::TeamConnectionEntries good{" " + admin + " ", " " + config.range + " "};
    auto test = forms::TestTeamConnection(good);
    EXPECT_TRUE(test.ok);
    EXPECT_EQ(test.text, "Verbindung in Ordnung. Nächste Nummer im Nummernkreis \"" + config.range +
                             "\": RE-0001");
    platform.messages.clear();
    EXPECT_TRUE(forms::SaveTeamConnectionEntries(good));
    auto stored = team::ReadTeamConfig();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->connection, admin);
    EXPECT_EQ(stored->range, config.range);

    // An unreachable server is not stored over a working connection.
    EXPECT_FALSE(forms::SaveTeamConnectionEntries(
        {"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;UID=x", config.range}));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].find("nicht gespeichert"), std::string::npos);
    EXPECT_EQ(team::ReadTeamConfig()->connection, admin);

    // Empty switches team mode off; the range stays for the next time.
    EXPECT_TRUE(forms::SaveTeamConnectionEntries({"", config.range}));
    EXPECT_FALSE(team::ReadTeamConfig());
}

TEST_F(TeamTest, LeavingTeamModeRaisesTheLocalCounterAboveTheRangesHighestNumber) {
    platform.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=5\r\n");
    team::WriteTeamConfig(config);
    for (int i = 0; i < 12; ++i) team::TeamStore(config).issue.Draw(config.range, "Makro ");
    EXPECT_TRUE(forms::LeavesTeamMode({"", config.range}));
    EXPECT_FALSE(forms::LeavesTeamMode({admin, config.range}));

    platform.messages.clear();
    EXPECT_TRUE(forms::SaveTeamConnectionEntries({"", config.range}));
    EXPECT_FALSE(team::ReadTeamConfig());
    EXPECT_EQ(ReadCounterValue(Settings::Load()), 13);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].find("steht auf 13"), std::string::npos) << platform.messages[0];
    EXPECT_FALSE(forms::LeavesTeamMode({"", config.range}));

    // A local counter already higher stays; a server that does not answer is said.
    platform.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=900\r\n");
    team::WriteTeamConfig(config);
    EXPECT_TRUE(forms::SaveTeamConnectionEntries({"", config.range}));
    EXPECT_EQ(ReadCounterValue(Settings::Load()), 900);
    team::WriteTeamConfig({"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;UID=x", "R"});
    platform.messages.clear();
    EXPECT_TRUE(forms::SaveTeamConnectionEntries({"", config.range}));
    EXPECT_FALSE(team::ReadTeamConfig());
    EXPECT_EQ(ReadCounterValue(Settings::Load()), 900);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].find("war nicht zu lesen"), std::string::npos);
}

// In team mode the seller terms are the team's: shown read-only with the note that says who keeps
// them (team mode, or a connection the administrator set by policy); saving keeps the team's
// terms and this PC's vexo.ini terms as they are and saves only the PC's own default profile.
TEST_F(TeamTest, SellerSettingsInTeamModeAreTheTeamsAndReadOnly) {
    const SellerTerms team_terms = {{"BT-27", "Team Beratung GmbH"}, {"BT-81", "58"}};
    team::TeamStore(config).journal.SaveSellerTerms(team_terms);
    const std::string local = "[Rechnungssteller]\r\nBT-27=Eigene GmbH\r\n";
    struct Case {
        const char* name;
        bool by_policy;
        const char* note;  // its beginning
    };
    for (Case c :
         {Case{"vexo.ini", false, "Im Team-Betrieb gelten diese Angaben"},
          Case{"policy", true, "Der Administrator hat die Team-Verbindung per Richtlinie"}}) {
        SCOPED_TRACE(c.name);
        platform.policy.clear();
        std::string ini = local;
        if (c.by_policy) {
            platform.policy[{PolicyScope::Machine, "Connection"}] = admin;
            platform.policy[{PolicyScope::Machine, "Range"}] = config.range;
        } else {
            ini += "[Team]\r\nConnection=" + admin + "\r\nRange=" + config.range + "\r\n";
        }
        platform.WriteDataFile("vexo.ini", ini);
        forms::SellerEntries loaded = forms::LoadSellerEntries();
        EXPECT_TRUE(loaded.read_only);
        EXPECT_EQ(loaded.values,
                  (std::map<std::string, std::string>(team_terms.begin(), team_terms.end())));
        EXPECT_EQ(loaded.note.rfind(c.note, 0), 0u) << loaded.note;

        forms::SellerEntries entered = loaded;
        entered.values["BT-27"] = "Geändert GmbH";
        entered.values["BT-81"] = "77";  // not even a payment means: no message either
        EXPECT_TRUE(forms::SaveSellerEntries(loaded, entered));
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(team::TeamStore(config).journal.ReadSellerTerms(), team_terms);
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini);

        entered.profile = einvoice::Profile::Zugferd;
        EXPECT_TRUE(forms::SaveSellerEntries(loaded, entered));
        EXPECT_EQ(team::TeamStore(config).journal.ReadSellerTerms(), team_terms);
        EXPECT_EQ(forms::LoadSellerEntries().profile, einvoice::Profile::Zugferd);
        EXPECT_NE(platform.ReadDataFile("vexo.ini").find(local), std::string::npos);
    }
}

TEST_F(TeamTest, AConnectionSetByPolicyIsShownButNeverChangedHere) {
    platform.policy[{PolicyScope::Machine, "Connection"}] = admin;
    platform.policy[{PolicyScope::Machine, "Range"}] = config.range;
    auto shown = forms::LoadTeamConnectionEntries();
    EXPECT_EQ(shown.connection, admin);
    EXPECT_TRUE(shown.by_policy);
    EXPECT_FALSE(forms::LeavesTeamMode({"", config.range}));
    for (const std::string& connection : {std::string(), admin + ";Port=1"}) {
        platform.messages.clear();
        EXPECT_FALSE(forms::SaveTeamConnectionEntries({connection, config.range}));
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_NE(platform.messages[0].find("per Richtlinie festgelegt"), std::string::npos);
    }
    EXPECT_FALSE(platform.DataFileExists("vexo.ini"));
    EXPECT_EQ(team::ReadTeamConfig()->connection, admin);
}

// A log with many equal values in every text column, so that pages end inside runs of equal
// values, where a key without the counter would skip or repeat rows; and whose counters start
// again at 1 in a second period, as a range that restarts yearly has them, where a key
// without the period would.
class TeamLogPages : public TeamTest {
protected:
    static constexpr int kRows = 257;
    static constexpr int kFirstPeriod = 130;  // rows
    void SetUp() override {
        TeamTest::SetUp();
        if (IsSkipped()) return;
        const std::string first = std::to_string(kFirstPeriod);
        Sql("INSERT INTO vexo_issue_log (range_name, counter, number, issued_at, application, "
            "user_login, machine, status, counter_period) SELECT " +
            Quoted() + ", CASE WHEN g <= " + first + " THEN g ELSE g - " + first +
            " END, 'RE-' || lpad(g::text, 4, '0'), TIMESTAMP '2008-03-01' + (g % 17) * INTERVAL "
            "'1 hour', (ARRAY['Word 11.0','Excel 12.0','Makro '])[g % 3 + 1], "
            "(ARRAY['müller','buchhaltung'])[g % 2 + 1], 'PC' || (g % 5), CASE WHEN g % 50 = 0 "
            "THEN 'nicht eingefügt' ELSE 'vergeben' END, CASE WHEN g <= " +
            first + " THEN '2026' ELSE '2027' END FROM generate_series(1, " +
            std::to_string(kRows) + ") g");
    }

    // All rows in `column`'s order as the server's C collation orders them, period and
    // counter last.
    std::vector<team::LogRow> Expected(int column, bool ascending) {
        auto rows = team::TeamStore(config).log.ReadLog(config.range, 0, 1000);
        auto key = [column](const team::LogRow& r) {
            const LocalTime& t = r.time;
            auto time = std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
            std::string text = column == team::kTeamColumnNumber ? ""
                               : column == team::kTeamColumnTime ? ""
                                                                 : team::TeamLogCell(r, column);
            return std::make_tuple(column == team::kTeamColumnTime ? time : decltype(time){}, text,
                                   r.period, r.counter);
        };
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            return ascending ? key(a) < key(b) : key(b) < key(a);
        });
        return rows;
    }
};

TEST_F(TeamLogPages, ReadsEveryOrderPageByPageByKeyAndByOffsetAlike) {
    team::TeamLogRows rows(config, 10);
    ASSERT_EQ(rows.RowCount(), static_cast<size_t>(kRows));
    EXPECT_EQ(rows.Captions().size(), 6u);
    EXPECT_EQ(rows.Cell(0, team::kTeamColumnNumber), "RE-0001");
    EXPECT_EQ(rows.Cell(0, team::kTeamColumnTime), "2008-03-01 01:00:00");
    EXPECT_EQ(rows.Cell(0, team::kTeamColumnMachine), "PC1");
    EXPECT_EQ(rows.Cell(49, team::kTeamColumnStatus), "nicht eingefügt");
    for (int column = 0; column < team::kTeamLogColumnCount; ++column) {
        for (bool ascending : {true, false}) {
            rows.SortBy(column, ascending, 0);
            auto expected = Expected(column, ascending);
            // Forwards, each page after the first found by key.
            int64_t keyed = rows.key_reads();
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(rows.Row(i).number, expected[i].number)
                    << "column " << column << (ascending ? " up" : " down") << " at " << i;
            EXPECT_GE(rows.key_reads() - keyed, 20);
            // Jumps, by OFFSET.
            team::TeamLogRows jumping(config, 10);
            jumping.SortBy(column, ascending, 0);
            for (size_t i : {size_t{200}, size_t{95}, size_t{256}, size_t{3}})
                EXPECT_EQ(jumping.Row(i).number, expected[i].number) << column << " " << i;
            EXPECT_EQ(jumping.key_reads(), 0);
        }
    }
}

TEST_F(TeamLogPages, SortingKeepsTheCurrentRowAndTypeAheadFindsItsRun) {
    team::TeamLogRows rows(config, 10);
    // The row RE-0123 stays current through each sort; its counter, 123, is the second
    // period's too.
    size_t position = 122;
    for (int column : {team::kTeamColumnMachine, team::kTeamColumnTime,
                       team::kTeamColumnApplication, team::kTeamColumnNumber}) {
        for (bool ascending : {true, false}) {
            position = rows.SortBy(column, ascending, position);
            EXPECT_EQ(rows.Cell(position, team::kTeamColumnNumber), "RE-0123")
                << column << ascending;
        }
    }
    rows.SortBy(team::kTeamColumnUser, true, 0);
    auto found = rows.FindPrefix(team::kTeamColumnUser, "MÜ", 0);
    EXPECT_FALSE(found) << "the server's collation tells case apart here";
    found = rows.FindPrefix(team::kTeamColumnUser, "mü", 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, static_cast<size_t>(kRows / 2 + 1));  // after every "buchhaltung"
    EXPECT_EQ(rows.FindPrefix(team::kTeamColumnUser, "mü", *found + 5), *found + 5);
    EXPECT_FALSE(rows.FindPrefix(team::kTeamColumnUser, "x", 0));
}

TEST_F(TeamTest, AnEmptyLogHasNoRows) {
    team::TeamLogRows rows(config);
    EXPECT_EQ(rows.RowCount(), 0u);
    EXPECT_EQ(rows.WidestCell(team::kTeamColumnNumber), "");
    EXPECT_EQ(rows.SortBy(team::kTeamColumnTime, false, 0), 0u);
    EXPECT_FALSE(rows.FindPrefix(team::kTeamColumnUser, "a", 0));
}

// The viewer voids through the number source, then hands the rows the voided numbers: the
// team's rows read their pages again and show the new status.
TEST_F(TeamTest, AVoidFromTheViewerShowsInItsRows) {
    team::TeamStore store(config);
    for (int i = 0; i < 2; ++i) store.issue.Draw(config.range, "Makro ");
    team::TeamLogRows rows(config);
    EXPECT_EQ(rows.Cell(1, team::kTeamColumnStatus), "vergeben");
    auto source = team::OpenTeamNumberSource(config);
    source->Void("RE-0002", "Fehldruck", "Excel 12.0");
    rows.SetVoided(source->ReadVoidedNumbers());
    EXPECT_EQ(rows.Cell(1, team::kTeamColumnStatus), "storniert");
    EXPECT_EQ(rows.Cell(0, team::kTeamColumnStatus), "vergeben");
}

}  // namespace
}  // namespace vexo
