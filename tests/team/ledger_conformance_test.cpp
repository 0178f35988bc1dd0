// One ledger over two stores: the same histories give the same findings whether the files or
// the team's database hold them. The first test needs no server: the team's reading fed the
// table of histories; the others run the same commands against a temporary data folder and
// the test's own team database.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>

#include "error.h"
#include "journal_check.h"
#include "number_source.h"
#include "support/ledger_histories.h"
#include "team_check.h"
#include "team_fixture.h"

namespace vexo {
namespace {

TEST(LedgerRules, TheTeamsReadingFindsWhatTheFilesReadingFinds) {
    for (const testing::History& h : testing::kHistories) {
        SCOPED_TRACE(h.what);
        std::vector<journal::Entry> entries = testing::Sealed(h, true);
        std::vector<std::string> ranges;
        for (const journal::Entry& e : entries)
            if (std::find(ranges.begin(), ranges.end(), e.range) == ranges.end())
                ranges.push_back(e.range);
        team::TeamJournalCheck check;
        for (const std::string& range : ranges) {
            check.BeginChain(range);
            for (const journal::Entry& e : entries)
                if (e.range == range) check.Add(e);
        }
        journal::CheckReport r = check.Finish();
        EXPECT_FALSE(r.broken) << journal::FormatReport(r);
        EXPECT_EQ(testing::GapsOf(r), h.gaps);
        EXPECT_EQ(testing::DuplicatesOf(r), h.duplicates);
        EXPECT_EQ(r.first_number, h.first);
        EXPECT_EQ(r.last_number, h.last);
    }
}

// A command of a history, as a user gives it: "draw 3", "draw 2 Gutschrift", "void RE-0002"
// ("void-blank": without a reason), "counter 7", "range Gutschrift GS-".
struct Story {
    const char* what;
    std::vector<std::string> commands;
    const char* expected_part;  // a line the report must hold in both modes
    size_t refusals = 0;
};

const Story kStories[] = {
    {"the last number is the last issued, not the last voided",
     {"draw 3", "void RE-0002"},
     "Letzte Nummer: RE-0003"},
    {"a counter set explains the skip",
     {"draw 2", "counter 5", "draw 1"},
     "Standard Zähler 3 bis 4: Zähler gesetzt"},
    {"a range forming the same numbers is refused its first number",
     {"range Doppelt RE-", "draw 1", "draw 1 Doppelt", "draw 1", "void RE-0001"},
     "Doppelt vergeben: 0",
     1},
    {"ranges of their own count on their own",
     {"range Gutschrift GS-", "draw 2 Gutschrift", "void GS-0001", "void GS-0001", "void GS-0007",
      "void-blank GS-0002", "draw 2"},
     "Bereiche: Gutschrift, Standard",
     3},
};

class Conformance : public testing::TeamTest {
protected:
    // Runs the story on the source; the refusals' texts, with their times taken out.
    std::vector<std::string> Run(NumberSource& source, const Story& story) {
        std::vector<std::string> refusals;
        for (const std::string& command : story.commands) {
            std::vector<std::string> w;
            for (size_t at = 0, end; at < command.size(); at = end + 1) {
                end = std::min(command.find(' ', at), command.size());
                w.push_back(command.substr(at, end - at));
            }
            try {
                if (w[0] == "draw") {
                    for (int i = 0; i < std::stoi(w[1]); ++i)
                        source.DrawFrom(w.size() > 2 ? w[2] : kStandardRange, "Makro ");
                } else if (w[0] == "void" || w[0] == "void-blank") {
                    source.Void(w[1], w[0] == "void" ? "Fehldruck" : "  ", "vexo");
                } else if (w[0] == "counter") {
                    Range standard = source.ReadRanges().front();
                    standard.next_counter = std::stoi(w[1]);
                    source.SaveRange(standard, false);
                } else if (w[0] == "range") {
                    Range r;
                    r.name = w[1];
                    r.format.TextBefore = w[2];
                    r.format.Width = 4;
                    source.SaveRange(r, true);
                }
            } catch (const Error& e) {
                refusals.push_back(std::regex_replace(
                    e.what(), std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} um [0-9:]{8}"), "…"));
            }
        }
        return refusals;
    }

    // The files: a data folder numbering as the team's range does.
    void UseFiles() {
        for (const char* name : {"vexo.ini", "vexojournal.csv", "vexojournal.idx", "vexolog.csv"})
            platform.WriteDataFile(name, "");
        platform.WriteDataFile("vexo.ini",
                               "[Optionen]\r\nTextBefore=\"RE-\"\r\nPadding=3\r\n[Zaehler]\r\n"
                               "Counter=1\r\n");
    }
    void UseTeam() {
        for (const char* name : {"vexojournal.csv", "vexojournal.idx", "vexolog.csv"})
            platform.WriteDataFile(name, "");
        platform.WriteDataFile(
            "vexo.ini", "[Team]\r\nConnection=" + admin + "\r\nRange=" + config.range + "\r\n");
    }
    // The team's report names the PC's range by its row; the files call it "Standard".
    std::string AsFiles(std::string report) const {
        for (size_t at; (at = report.find(config.range)) != std::string::npos;)
            report.replace(at, config.range.size(), kStandardRange);
        return report;
    }
};

TEST_F(Conformance, TheSameStoryGivesTheSameReportAndRefusalsInBothModes) {
    for (const Story& story : kStories) {
        SCOPED_TRACE(story.what);
        SetUp();  // a fresh database
        UseFiles();
        auto files = OpenFileNumberSource();
        std::vector<std::string> refused_files = Run(*files, story);
        const std::string on_files = journal::FormatReport(files->Check());

        UseTeam();
        auto team = OpenNumberSource();
        std::vector<std::string> refused_team = Run(*team, story);
        for (std::string& text : refused_team) text = AsFiles(text);
        const std::string in_team = AsFiles(journal::FormatReport(team->Check()));

        EXPECT_EQ(in_team, on_files);
        EXPECT_NE(on_files.find(story.expected_part), std::string::npos) << on_files;
        EXPECT_EQ(refused_team, refused_files);
        EXPECT_EQ(refused_files.size(), story.refusals);
        if (!refused_files.empty() && story.refusals == 1) {
            EXPECT_NE(refused_files[0].find("bildet dieselben Nummern"), std::string::npos)
                << refused_files[0];
        }
    }
}

// --range in both modes: the range's findings and entries alone, and an unknown name refused,
// never answered with every range's report.
TEST_F(Conformance, ARangesCheckIsThatRangesInBothModes) {
    const Story story{
        "", {"range Gutschrift GS-", "draw 2 Gutschrift", "draw 3", "void RE-0002"}, ""};
    for (bool team : {false, true}) {
        SCOPED_TRACE(team ? "team" : "files");
        team ? UseTeam() : UseFiles();
        auto source = OpenNumberSource();
        Run(*source, story);
        journal::CheckReport r = source->CheckRange("Gutschrift");
        EXPECT_EQ(r.ranges, (std::vector<std::string>{"Gutschrift"}));
        EXPECT_EQ(r.entries, 2);
        EXPECT_EQ(r.last_number, "GS-0002");
        EXPECT_TRUE(r.gaps.empty());
        EXPECT_EQ(source->Check().entries, 6);
        EXPECT_THROW(source->CheckRange("Angebot"), Error);

        testing::TempFolder folder;
        ExportPeriod one;
        one.range = "Gutschrift";
        EXPECT_EQ(source->Export(folder.path(), one).entries, 2);
        EXPECT_EQ(source->Export(folder.path(), {}).entries, 6);
        one.range = "Angebot";
        EXPECT_THROW(source->Export(folder.path(), one), Error);
    }
}

// The queries the dialogs and the vexo command ask of the source answer alike on both stores.
TEST_F(Conformance, TheQueriesAnswerAlikeInBothModes) {
    const Story story{
        "",
        {"draw 3", "void RE-0002", "range Gutschrift GS-", "draw 1 Gutschrift", "void GS-0001"},
        ""};
    auto numbers = [](const std::vector<std::vector<std::string>>& rows) {
        std::string list;
        for (const auto& row : rows) list += row.at(0) + " ";
        return list;
    };
    struct Query {
        const char* what;
        std::function<std::string(NumberSource&)> ask;
        const char* answer;
    };
    const Query queries[] = {
        {"the ranges, Standard first",
         [](NumberSource& s) {
             std::string names;
             for (const Range& r : s.ReadRanges()) names += r.name + " ";
             return names;
         },
         "Standard Gutschrift "},
        {"the next number of each range",
         [](NumberSource& s) {
             return s.ReadNextNumberOf("standard") + " " + s.ReadNextNumberOf("Gutschrift");
         },
         "RE-0004 GS-0002"},
        {"the voided numbers with their reasons",
         [](NumberSource& s) {
             std::string voided;
             for (const auto& [number, reason] : s.ReadVoidedNumbers())
                 voided += number + ": " + reason + " ";
             return voided;
         },
         "GS-0001: Fehldruck RE-0002: Fehldruck "},
        {"a page of the log after its first row",
         [&](NumberSource& s) { return numbers(s.ReadLogPage(1, 2).value().rows); },
         "RE-0002 RE-0003 "},
        {"the log viewer's rows, voided ones marked",
         [](NumberSource& s) {
             std::unique_ptr<LogRows> rows = s.OpenLog();
             std::string shown;
             for (size_t i = 0; i < rows->RowCount(); ++i) {
                 const std::string number = rows->Cell(i, 0);
                 if (number.rfind("RE-", 0) != 0) continue;  // the team's log is its range's
                 bool voided = rows->Cell(i, static_cast<int>(rows->Captions().size()) - 1)
                                   .rfind("storniert", 0) == 0;
                 shown += number + (voided ? "* " : " ");
             }
             return shown;
         },
         "RE-0001 RE-0002* RE-0003 "},
        {"something was issued",
         [](NumberSource& s) { return s.NothingIssuedYet() ? "no" : "yes"; }, "yes"},
    };
    for (bool team : {false, true}) {
        SCOPED_TRACE(team ? "team" : "files");
        SetUp();
        team ? UseTeam() : UseFiles();
        auto source = OpenNumberSource();
        EXPECT_TRUE(Run(*source, story).empty());
        for (const Query& q : queries) EXPECT_EQ(q.ask(*source), q.answer) << q.what;
    }
}

}  // namespace
}  // namespace vexo
