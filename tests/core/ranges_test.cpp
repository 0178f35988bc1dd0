// Number ranges: their storage beside the old keys, the rules that could repeat numbers, and
// issuing across the turn of the month and the year by the number's date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error.h"
#include "journal_check.h"
#include "journal_file.h"
#include "number_source.h"
#include "ranges.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

using testing::TestPlatform;

// The counter range as the options dialog stores it, with CRLF line ends: Prefix=1 reads as
// kPrefixYYYY and Padding=5 as a Width of 6, and writing it back must reproduce these bytes
// exactly.
const char kOldFile[] =
    "[Optionen]\r\nTextBefore=\"RE \"\r\nPrefix=1\r\nSep=2\r\nTextAfter=\"\"\r\nPadding=5\r\n"
    "LeadingText=1\r\n[Zaehler]\r\nCounter=77\r\n";

// A file as the options dialog has always saved it: saving "Standard" adds no key.
TEST(RangeStorage, AFileWithTheOldKeysOnlyIsStandardAloneAndStaysByteForByte) {
    Settings s{IniFile(kOldFile)};
    std::vector<Range> ranges = ReadRanges(s);
    ASSERT_EQ(ranges.size(), 1u);
    const Range& standard = ranges[0];
    EXPECT_EQ(standard.name, "Standard");
    EXPECT_EQ(standard.format.TextBefore, "RE ");
    EXPECT_EQ(standard.format.Prefix, kPrefixYYYY);
    EXPECT_EQ(standard.format.Width, 6);
    EXPECT_TRUE(standard.format.LeadingText);
    EXPECT_EQ(standard.next_counter, 77);
    EXPECT_EQ(standard.restart, Restart::Never);
    // Writing Standard back adds no key such as Restart, so the text still compares equal to
    // kOldFile.
    WriteRange(s, standard);
    EXPECT_EQ(s.ini().Text(), kOldFile);
}

TEST(RangeStorage, FurtherRangesGetTheirOwnSectionsAndLeaveStandardAlone) {
    Settings s{IniFile(kOldFile)};
    // One Range object serves both saves; the second differs only in its name and its active flag.
    Range r;
    r.name = "Rechnung";
    r.format.TextBefore = "RE-";
    r.format.Prefix = kPrefixYYYY_MM;
    r.next_counter = 12;
    r.restart = Restart::Monthly;
    r.start = 100;
    r.period = "2027-01";
    WriteRange(s, r);
    r.name = "Gutschrift";
    r.active = false;
    WriteRange(s, r);

    // Standard comes first, then the other ranges in the order they were written.
    EXPECT_EQ(RangeNames(s), (std::vector<std::string>{"Standard", "Rechnung", "Gutschrift"}));
    auto read = ReadRange(s, "rechnung");  // names compare without regard to case
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Rechnung");
    EXPECT_EQ(read->format.TextBefore, "RE-");
    EXPECT_EQ(read->next_counter, 12);
    EXPECT_EQ(read->restart, Restart::Monthly);
    EXPECT_EQ(read->start, 100);
    EXPECT_EQ(read->period, "2027-01");
    EXPECT_TRUE(read->active);
    // The inactive flag survives the round trip, and Standard keeps the counter 77 from the old
    // keys.
    EXPECT_FALSE(ReadRange(s, "Gutschrift")->active);
    EXPECT_EQ(ReadRange(s, "Standard")->next_counter, 77);
    EXPECT_FALSE(ReadRange(s, "Angebot"));
    // Writing the other ranges puts no Restart key into Standard's old Zaehler section.
    EXPECT_EQ(s.ini().Value("Zaehler", "Restart"), std::nullopt);
}

struct RuleCase {
    int32_t prefix;
    Restart restart;
    bool refused;
};

// A Yearly rule needs a year in the prefix and a Monthly rule a year and a month; otherwise a
// restarted counter would form a number already issued. The J kinds are refused with either
// restart rule but accepted with Never.
const RuleCase kRules[] = {
    {kPrefixNone, Restart::Never, false},    {kPrefixNone, Restart::Yearly, true},
    {kPrefixNone, Restart::Monthly, true},   {kPrefixYYYY, Restart::Yearly, false},
    {kPrefixYY, Restart::Yearly, false},     {kPrefixYYYY, Restart::Monthly, true},
    {kPrefixYY, Restart::Monthly, true},     {kPrefixYYYY_MM, Restart::Monthly, false},
    {kPrefixYY_MM, Restart::Monthly, false}, {kPrefixMM_YYYY, Restart::Monthly, false},
    {kPrefixMM_YY, Restart::Yearly, false},  {kPrefixJ, Restart::Yearly, true},
    {kPrefixJ_MM, Restart::Monthly, true},   {kPrefixMM_J, Restart::Yearly, true},
    {kPrefixJ, Restart::Never, false},
};

TEST(RangeRules, ARuleThatCouldRepeatNumbersIsRefused) {
    for (const RuleCase& c : kRules) {
        Range r;
        r.name = "Rechnung";
        r.format.Prefix = c.prefix;
        r.restart = c.restart;
        std::string problem = RuleProblem(r);
        // A refusal is a non-empty problem text, and it must also say that numbers could repeat
        // ("doppelt").
        EXPECT_EQ(!problem.empty(), c.refused)
            << "prefix " << c.prefix << " rule " << RestartWord(c.restart) << ": " << problem;
        if (c.refused) {
            EXPECT_NE(problem.find("doppelt"), std::string::npos) << problem;
        }
    }
}

// PeriodOf gives an empty text for Never, the year for Yearly and year-month for Monthly; for
// example, 2026-12-31 23:59:59 under Yearly is "2026". RestartsIn compares the stored period with
// the current one.
TEST(RangeRules, PeriodsFollowTheDateAndOnlyMoveForward) {
    LocalTime eve{2026, 12, 31, 23, 59, 59};
    LocalTime day{2027, 1, 1, 0, 0, 0};
    EXPECT_EQ(PeriodOf(Restart::Never, eve), "");
    EXPECT_EQ(PeriodOf(Restart::Yearly, eve), "2026");
    EXPECT_EQ(PeriodOf(Restart::Monthly, day), "2027-01");
    EXPECT_TRUE(RestartsIn("2026", "2027"));
    EXPECT_TRUE(RestartsIn("2026-12", "2027-01"));
    EXPECT_FALSE(RestartsIn("2027", "2027"));
    EXPECT_FALSE(RestartsIn("2027", "2026"));    // a clock set back never restarts
    EXPECT_FALSE(RestartsIn("", "2027"));        // a rule just chosen continues the counter
    EXPECT_TRUE(RestartsIn("2027", "2027-01"));  // the rule changed: a new run
}

// Rechnung is saved first so the duplicate check has a name to collide with. "RECHNUNG" and
// "standard" collide regardless of case; ";", brackets and a leading blank are refused, and the
// 41-character name is too long.
TEST(RangeRules, NamesMustBeNewUsableAndShort) {
    Settings s{IniFile(kOldFile)};
    Range r;
    r.name = "Rechnung";
    WriteRange(s, r);
    EXPECT_EQ(NameProblem(s, "Gutschrift"), "");
    for (const char* bad : {"", "  ", "standard", "RECHNUNG", "A;B", "[A]", " A",
                            "12345678901234567890123456789012345678901"})
        EXPECT_NE(NameProblem(s, bad), "") << bad;
}

// Issuing from ranges with the clock of the test platform.
class RangeIssue : public ::testing::Test {
protected:
    // Declared before source, so the members' declaration order constructs the test platform
    // before the file number source is opened.
    TestPlatform platform;
    std::unique_ptr<NumberSource> source = OpenFileNumberSource();

    void SetUp() override {
        // Two seconds before the turn of the year, so one step of the clock crosses both a month
        // and a year.
        platform.now = {2026, 12, 31, 23, 59, 58};
        // In these tests, true goes with a range saved under a new name and false with a change to
        // a range already saved.
        source->SaveRange(Yearly("Rechnung", "RE-"), true);
        Range monthly = Yearly("Gutschrift", "GS-");
        monthly.format.Prefix = kPrefixYYYY_MM;
        monthly.format.Sep = kSepDash;
        monthly.restart = Restart::Monthly;
        source->SaveRange(monthly, true);
    }

    // Forms RE-2026-0001 from TextBefore, the four-digit year, TextAfter "-" as the dash before
    // the counter, and the counter padded to four digits.
    static Range Yearly(const std::string& name, const std::string& before) {
        Range r;
        r.name = name;
        r.format.TextBefore = before;
        r.format.Prefix = kPrefixYYYY;
        r.format.TextAfter = "-";
        r.format.Width = 4;
        r.restart = Restart::Yearly;
        return r;
    }

    // Returns only the number of the drawn entry.
    std::string Draw(const std::string& range) { return source->DrawFrom(range, "Makro ").number; }
};

TEST_F(RangeIssue, TheFirstNumberOfANewYearOrMonthStartsAgainOnceAndStandardRunsOn) {
    // Each range starts at 1 in its first period; Standard keeps its own counter and default
    // format, giving 0001.
    EXPECT_EQ(Draw("Rechnung"), "RE-2026-0001");
    EXPECT_EQ(Draw("Gutschrift"), "GS-2026-12-0001");
    EXPECT_EQ(Draw("Rechnung"), "RE-2026-0002");
    // Reading the next number does not consume it, so the draw that follows yields the same 0001.
    EXPECT_EQ(source->ReadNextNumberOf(kStandardRange), "0001");
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro ").number, "0001");

    // At the turn of the year both ranges restart once, the monthly one because its period moves
    // from 2026-12 to 2027-01. Standard has no rule and continues with 0002.
    platform.now = {2027, 1, 1, 0, 0, 0};
    EXPECT_EQ(source->ReadNextNumberOf("Rechnung"), "RE-2027-0001");  // shown, not stored
    EXPECT_EQ(Draw("Rechnung"), "RE-2027-0001");
    EXPECT_EQ(Draw("Rechnung"), "RE-2027-0002");
    EXPECT_EQ(Draw("Gutschrift"), "GS-2027-01-0001");
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro ").number, "0002");
    platform.now = {2027, 2, 1, 8, 0, 0};
    EXPECT_EQ(Draw("Gutschrift"), "GS-2027-02-0001");
    EXPECT_EQ(Draw("Rechnung"), "RE-2027-0003");

    // The report lists the ranges in name order and finds no gaps, since each restart begins a new
    // period.
    journal::CheckReport report = source->Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_TRUE(report.gaps.empty());
    EXPECT_EQ(report.ranges, (std::vector<std::string>{"Gutschrift", "Rechnung", "Standard"}));
    // Each journal row holds the quoted number, the counter, the quoted range name and the time of
    // issue, and further on the quoted period.
    std::string journal = platform.ReadDataFile("vexojournal.csv");
    EXPECT_NE(journal.find("\"RE-2027-0001\";1;\"Rechnung\";2027-01-01 00:00:00;"),
              std::string::npos);
    EXPECT_NE(journal.find(";\"2027-01\";"), std::string::npos);
}

TEST_F(RangeIssue, AClockSetBackNeitherRestartsNorLetsItsReturnRestartAgain) {
    // Drawing one second into 2027 records the period 2027. Back in 2026, RestartsIn("2027",
    // "2026") is false, so the counter runs on to 2 while the number shows 2026. On the return to
    // 2027 the recorded period is unchanged, so there is no second restart.
    platform.now = {2027, 1, 1, 0, 0, 1};
    EXPECT_EQ(Draw("Rechnung"), "RE-2027-0001");
    platform.now = {2026, 12, 31, 23, 59, 59};
    EXPECT_EQ(Draw("Rechnung"), "RE-2026-0002");  // counter runs on: no number repeats
    platform.now = {2027, 1, 2, 0, 0, 0};
    EXPECT_EQ(Draw("Rechnung"), "RE-2027-0003");
}

TEST_F(RangeIssue, TheFirstCounterOfAPeriodIsConfigurable) {
    // Index 1 is Rechnung, because ranges read back with Standard first and then in the order
    // SetUp saved them. The new start takes effect only at the next restart.
    Range r = source->ReadRanges()[1];
    r.start = 500;
    source->SaveRange(r, false);
    EXPECT_EQ(Draw("Rechnung"), "RE-2026-0001");  // this year's run goes on
    platform.now = {2027, 1, 1, 0, 0, 0};
    EXPECT_EQ(Draw("Rechnung"), "RE-2027-0500");
}

// Rechnung is drawn once and then deactivated, and the files are captured after that. Every
// refusal below must throw an Error carrying its message and leave both files byte for byte as
// captured.
TEST_F(RangeIssue, UnknownInactiveAndRepeatingRangesAreRefusedAndNothingChanges) {
    Draw("Rechnung");
    Range r = source->ReadRanges()[1];
    r.active = false;
    source->SaveRange(r, false);
    std::string ini = platform.ReadDataFile("vexo.ini");
    std::string journal = platform.ReadDataFile("vexojournal.csv");

    struct Refusal {
        std::function<void()> act;
        const char* message;
    };
    Range standard_off = source->ReadRanges()[0];
    standard_off.active = false;
    Range repeating = Yearly("Angebot", "AN-");
    repeating.format.Prefix = kPrefixNone;
    // Setting Rechnung's counter back to 1 would repeat RE-2026-0001, which was just drawn.
    Range taken = source->ReadRanges()[1];
    taken.next_counter = 1;
    // Differs from Rechnung only in case, which range names treat as the same name.
    Range twice = Yearly("rechnung", "X");
    const Refusal refusals[] = {
        {[&] { Draw("Angebot"); }, "Einen Nummernbereich \"Angebot\" gibt es nicht"},
        {[&] { Draw("Rechnung"); }, "ist deaktiviert"},
        {[&] { source->SaveRange(standard_off, false); }, "kann nicht deaktiviert werden"},
        {[&] { source->SaveRange(repeating, true); }, "enthalten kein Jahr"},
        {[&] { source->SaveRange(taken, false); }, "RE-2026-0001 wurde bereits vergeben"},
        {[&] { source->SaveRange(twice, true); }, "gibt es bereits"},
    };
    for (const Refusal& refusal : refusals) {
        try {
            refusal.act();
            // Reached only when the action did not throw.
            ADD_FAILURE() << "not refused: " << refusal.message;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(refusal.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini) << refusal.message;
        EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), journal) << refusal.message;
    }
}

// Two ranges set up alike form the same numbers: whichever draws a number second is refused,
// naming the other range, and nothing changes; each issues on where its numbers are free.
TEST_F(RangeIssue, ANumberAnotherRangeIssuedIsRefusedNamingIt) {
    // Doppelt has the same format and rule as Rechnung, so both first form RE-2026-0001.
    source->SaveRange(Yearly("Doppelt", "RE-"), true);
    EXPECT_EQ(Draw("Rechnung"), "RE-2026-0001");
    std::string ini = platform.ReadDataFile("vexo.ini");
    std::string journal = platform.ReadDataFile("vexojournal.csv");
    // Captures the text of the refusal; it names the date and time of the earlier issue, which
    // come from the clock set in SetUp.
    std::string refused = testing::Message([&] { Draw("Doppelt"); });
    EXPECT_NE(refused.find("Die Nummer RE-2026-0001 wurde bereits am 31.12.2026 um 23:59:58 im "
                           "Nummernbereich \"Rechnung\" vergeben; der Nummernbereich \"Doppelt\""),
              std::string::npos)
        << refused;
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini);
    EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), journal);

    // Moving Doppelt's counter to 3 lets each range issue numbers the other has not: Doppelt gets
    // 0003 and Rechnung 0002. Rechnung's next number, 0003, is then refused, naming Doppelt.
    Range ahead = Yearly("Doppelt", "RE-");
    ahead.next_counter = 3;
    source->SaveRange(ahead, false);
    EXPECT_EQ(Draw("Doppelt"), "RE-2026-0003");
    EXPECT_EQ(Draw("Rechnung"), "RE-2026-0002");
    EXPECT_NE(
        testing::Message([&] { Draw("Rechnung"); }).find("im Nummernbereich \"Doppelt\" vergeben"),
        std::string::npos);
    EXPECT_TRUE(source->Check().Passed());
}

TEST_F(RangeIssue, TheCheckCountsGapsPerRangeAndPeriod) {
    // Trace: in 2026 counters 1 and 2 are issued and 2 is voided, giving a Voided gap in period
    // 2026. In 2027 counter 1 is issued, the counter is set to 5 and 5 is issued, so 2 to 4 form a
    // CounterSet gap. Gaps are reported per range and period, 2026 first, and do not fail the
    // check.
    Draw("Rechnung");
    Draw("Rechnung");
    source->Void("RE-2026-0002", "Doppelt erfasst", "vexo");
    platform.now = {2027, 1, 1, 0, 0, 0};
    Draw("Rechnung");
    Range r = source->ReadRanges()[1];
    r.next_counter = 5;
    source->SaveRange(r, false);
    Draw("Rechnung");
    Draw("Standard");

    journal::CheckReport report = source->Check();
    EXPECT_TRUE(report.Passed());
    ASSERT_EQ(report.gaps.size(), 2u);
    EXPECT_EQ(report.gaps[0].range, "Rechnung");
    EXPECT_EQ(report.gaps[0].period, "2026");
    EXPECT_EQ(report.gaps[0].reason, journal::GapReason::Voided);
    EXPECT_EQ(report.gaps[1].period, "2027");
    EXPECT_EQ(report.gaps[1].first_counter, 2);
    EXPECT_EQ(report.gaps[1].last_counter, 4);
    EXPECT_EQ(report.gaps[1].reason, journal::GapReason::CounterSet);
    std::string text = journal::FormatReport(report);
    EXPECT_NE(text.find("Rechnung 2027 Zähler 2 bis 4: Zähler gesetzt"), std::string::npos) << text;
}

TEST_F(RangeIssue, ACounterMovedByHandInStandardIsStillRecordedBetweenOtherRanges) {
    // Standard issues 1, Rechnung one number, then Standard 2, so Standard's next counter is 3.
    source->DrawFrom(kStandardRange, "Makro ");
    Draw("Rechnung");
    source->DrawFrom(kStandardRange, "Makro ");
    std::string ini = platform.ReadDataFile("vexo.ini");
    size_t at = ini.find("Counter=3");
    ASSERT_NE(at, std::string::npos) << ini;
    // Replaces the nine characters of "Counter=3" with "Counter=9" in the file, as a hand edit
    // would.
    platform.WriteDataFile("vexo.ini", ini.replace(at, 9, "Counter=9"));
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro ").number, "0009");
    // The edit skips counters 3 to 8, and the check reports them as one CounterSet gap of Standard
    // even though Standard's entries are interleaved with another range's.
    journal::CheckReport report = source->Check();
    ASSERT_EQ(report.gaps.size(), 1u);
    EXPECT_EQ(report.gaps[0].range, "Standard");
    EXPECT_EQ(report.gaps[0].reason, journal::GapReason::CounterSet);
}

}  // namespace
}  // namespace vexo
