#include "range_list.h"

#include <gtest/gtest.h>

#include <set>

#include "number_source.h"
#include "options_entries.h"
#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using testing::TestPlatform;

const LocalTime kRangeDay{2027, 3, 5, 14, 7, 9};

constexpr int kNever = 0, kYearly = 1, kMonthly = 2;

RangeEntries Entries(const char* name, int prefix = kPrefixNone, int restart = kNever,
                     bool stored = false) {
    RangeEntries r;
    r.stored = stored;
    r.name = name;
    r.format.prefix_index = prefix;
    r.restart_index = restart;
    return r;
}

std::vector<std::string> Names(const RangeList& list) {
    std::vector<std::string> names;
    for (const RangeEntries& r : list.ranges()) names.push_back(r.name);
    return names;
}

TEST(RangeList, StandardComesFirstAndIsAddedWhenMissing) {
    RangeList stored({Entries("Rechnung"), Entries("Standard"), Entries("Gutschrift")});
    EXPECT_EQ(Names(stored), (std::vector<std::string>{"Standard", "Rechnung", "Gutschrift"}));
    RangeList none({Entries("Rechnung")});
    EXPECT_EQ(Names(none), (std::vector<std::string>{"Standard", "Rechnung"}));
    EXPECT_TRUE(none.ranges().front().active);
}

TEST(RangeList, AddTakesTheFormatOfTheSelectedRangeWithCounterOne) {
    TestPlatform platform;
    RangeEntries standard = Entries("Standard", kPrefixYYYY);
    standard.format.text_before = "RE-";
    standard.format.counter_text = "117";
    RangeList list({standard});
    ASSERT_TRUE(list.Add("Gutschrift", 0));
    const RangeEntries& added = list.ranges().back();
    EXPECT_EQ(added.name, "Gutschrift");
    EXPECT_EQ(added.format.text_before, "RE-");
    EXPECT_EQ(added.format.prefix_index, kPrefixYYYY);
    EXPECT_EQ(added.format.counter_text, "1");
    EXPECT_EQ(added.first_text, "1");
    EXPECT_TRUE(added.active);
    EXPECT_TRUE(platform.messages.empty());
}

// Names the list refuses, on adding and on renaming alike; nothing changes after the message.
TEST(RangeList, RefusesNamesThatAreEmptyTakenOrUnfitForTheFile) {
    struct Case {
        std::string name;
        const char* message_part;
    } cases[] = {
        {"", "Bitte geben Sie einen Namen"},
        {"standard", "Einen Bereich \"standard\" gibt es bereits (\"Standard\")."},
        {"GUTSCHRIFT", "Einen Bereich \"GUTSCHRIFT\" gibt es bereits (\"Gutschrift\")."},
        {"RE[2027]", "nicht erlaubt"},
        {"a=b", "nicht erlaubt"},
        {"x;y", "nicht erlaubt"},
        {"Tab\there", "nicht erlaubt"},
        {" Angebot", "Leerzeichen"},
        {std::string(41, 'x'), "höchstens 40 Zeichen"},
    };
    for (const Case& c : cases) {
        TestPlatform platform;
        RangeList list({Entries("Standard"), Entries("Gutschrift"), Entries("Angebot")});
        EXPECT_FALSE(list.Add(c.name, 0)) << c.name;
        EXPECT_FALSE(list.Rename(2, c.name)) << c.name;
        EXPECT_EQ(Names(list), (std::vector<std::string>{"Standard", "Gutschrift", "Angebot"}));
        ASSERT_EQ(platform.messages.size(), 2u) << c.name;
        for (const std::string& m : platform.messages)
            EXPECT_NE(m.find(c.message_part), std::string::npos) << c.name << ": " << m;
    }
    TestPlatform platform;
    RangeList list({Entries("Standard"), Entries("Gutschrift")});
    EXPECT_TRUE(list.Rename(1, "gutschrift")) << "its own name in another case";
    EXPECT_TRUE(list.Add(std::string(40, 'x'), 0));
    EXPECT_TRUE(platform.messages.empty());
}

TEST(RangeList, StandardCanBeNeitherRenamedNorDeactivated) {
    TestPlatform platform;
    RangeList list({Entries("Standard"), Entries("Angebot")});
    EXPECT_FALSE(list.Rename(0, "Rechnung"));
    EXPECT_FALSE(list.SetActive(0, false));
    EXPECT_EQ(list.ranges()[0].name, "Standard");
    EXPECT_TRUE(list.ranges()[0].active);
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_NE(platform.messages[0].find("kann nicht umbenannt"), std::string::npos);
    EXPECT_NE(platform.messages[1].find("kann nicht deaktiviert"), std::string::npos);

    EXPECT_TRUE(list.SetActive(1, false));
    EXPECT_FALSE(list.ranges()[1].active);
    EXPECT_TRUE(list.SetActive(1, true));
    EXPECT_TRUE(list.ranges()[1].active);
    EXPECT_TRUE(list.Rename(1, "Angebot 2027"));
    EXPECT_EQ(list.ranges()[1].name, "Angebot 2027");
    EXPECT_EQ(platform.messages.size(), 2u);
}

// A stored range's name stands in the journal's entries: it keeps it.
TEST(RangeList, AStoredRangeKeepsItsName) {
    TestPlatform platform;
    RangeList list({Entries("Standard"), Entries("Gutschrift", kPrefixNone, kNever, true)});
    EXPECT_FALSE(list.Rename(1, "Storno"));
    EXPECT_EQ(list.ranges()[1].name, "Gutschrift");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].find("kann nicht mehr umbenannt werden"), std::string::npos);
}

// OK in the dialog: every range written where the number source reads it, a new one added;
// a refused range stops the whole save before anything is written.
TEST(RangeSave, WritesEveryRangeOrNothing) {
    TestPlatform platform;
    platform.now = kRangeDay;
    platform.WriteDataFile("vexo.ini",
                           "[Optionen]\r\nTextBefore=\"RE-\"\r\n[Zaehler]\r\nCounter=17\r\n");
    RangeList list(LoadRangeEntries());
    ASSERT_EQ(list.ranges().size(), 1u);
    EXPECT_EQ(list.ranges()[0].format.counter_text, "17");
    ASSERT_TRUE(list.Add("Gutschrift", 0));
    list.at(1).format.text_before = "GS-";
    list.at(1).format.prefix_index = kPrefixYYYY;
    list.at(1).restart_index = kMonthly;  // refused: the number has no month
    std::string before = platform.ReadDataFile("vexo.ini");
    EXPECT_FALSE(SaveRangeList(list, kRangeDay, nullptr));
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), before);

    list.at(1).restart_index = kYearly;
    ASSERT_TRUE(SaveRangeList(list, kRangeDay, nullptr));
    std::unique_ptr<NumberSource> source = OpenFileNumberSource();
    EXPECT_EQ(source->ReadNextNumberOf("Gutschrift"), "GS-20270001");
    EXPECT_EQ(source->ReadNextNumberOf(kStandardRange), "RE-0017");
    RangeList again(LoadRangeEntries());
    ASSERT_EQ(again.ranges().size(), 2u);
    EXPECT_TRUE(again.ranges()[1].stored);
    EXPECT_EQ(again.ranges()[1].restart_index, kYearly);
}

TEST(RangeCheck, AppliesTheDialogsChecksAndTheRuleToEachRange) {
    struct Case {
        const char* what;
        RangeEntries range;
        const char* message_part;  // nullptr: accepted
    } cases[] = {
        {"yearly with the year", Entries("Rechnung", kPrefixYYYY, kYearly), nullptr},
        {"monthly with year and month", Entries("Rechnung", kPrefixYY_MM, kMonthly), nullptr},
        {"yearly without the year", Entries("Rechnung", kPrefixNone, kYearly),
         "Der Bereich \"Rechnung\" soll jährlich neu beginnen, aber seine Nummern enthalten kein "
         "Jahr"},
        {"yearly with a one-digit year", Entries("Rechnung", kPrefixJ, kYearly),
         "ein einstelliges Jahr wiederholt sich nach zehn Jahren"},
        {"monthly with the year alone", Entries("Gutschrift", kPrefixYYYY, kMonthly),
         "Der Bereich \"Gutschrift\" soll monatlich neu beginnen"},
        {"unknown rule", Entries("Rechnung", kPrefixYYYY, 3), "nie, jährlich oder monatlich"},
    };
    cases[0].range.first_text = "100";
    for (const Case& c : cases) {
        TestPlatform platform;
        EXPECT_EQ(CheckRange(c.range, kRangeDay, nullptr), c.message_part == nullptr) << c.what;
        if (!c.message_part) {
            EXPECT_TRUE(platform.messages.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(platform.messages.size(), 1u) << c.what;
        EXPECT_NE(platform.messages[0].find(c.message_part), std::string::npos)
            << c.what << ": " << platform.messages[0];
    }
    for (const char* bad : {"0", "", "abc", "100000000"}) {
        TestPlatform platform;
        RangeEntries counter = Entries("Angebot"), first = Entries("Angebot");
        counter.format.counter_text = bad;
        first.first_text = bad;
        EXPECT_FALSE(CheckRange(counter, kRangeDay, nullptr)) << bad;
        EXPECT_FALSE(CheckRange(first, kRangeDay, nullptr)) << bad;
        ASSERT_EQ(platform.messages.size(), 2u) << bad;
        EXPECT_NE(platform.messages[0].find("\"Nächster Zähler\""), std::string::npos);
    }
}

// The next counter can never be set to a value whose number was issued before, in the range's
// own format and period.
TEST(RangeCheck, RefusesANextCounterWhoseNumberWasIssued) {
    RangeEntries range = Entries("Rechnung", kPrefixYYYY, kYearly);
    range.format.text_before = "RE-";
    range.format.sep_index = kSepNone;
    std::set<std::string> issued = {"RE-20270016", "RE-20260017"};
    std::vector<std::string> asked;
    auto was_issued = [&](const std::string& number) {
        asked.push_back(number);
        return issued.count(number) > 0;
    };
    struct Case {
        const char* counter;
        bool accepted;
    } cases[] = {{"16", false}, {"17", true}, {"15", true}};
    for (const Case& c : cases) {
        TestPlatform platform;
        range.format.counter_text = c.counter;
        EXPECT_EQ(CheckRange(range, kRangeDay, was_issued), c.accepted) << c.counter;
        EXPECT_EQ(platform.messages.size(), c.accepted ? 0u : 1u) << c.counter;
        if (!c.accepted) {
            EXPECT_NE(platform.messages[0].find("Die Nummer RE-20270016 des Bereichs \"Rechnung\" "
                                                "wurde bereits vergeben"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"RE-20270016", "RE-20270017", "RE-20270015"}));
}

// The options dialog's OK with "Standard" alone writes the keys it always wrote, in the same
// bytes; a rule or a second range goes through the ranges' storage.
TEST(DialogRangesSave, StandardAloneKeepsTheOldKeysAndARuleAddsItsOwn) {
    struct Case {
        const char* what;
        int restart;
        const char* first;
        const char* file;
    } cases[] = {
        {"no rule", kNever, "1",
         "[Zaehler]\r\nCounter=17\r\n\r\n[Optionen]\r\nTextBefore=\"RE-\"\r\nPrefix=1\r\n"
         "Sep=0\r\nTextAfter=\"\"\r\nPadding=3\r\nLeadingText=0\r\n"},
        {"yearly", kYearly, "1",
         "[Zaehler]\r\nCounter=17\r\nRestart=1\r\nStart=1\r\nPeriod=2027\r\n\r\n"
         "[Optionen]\r\nTextBefore=\"RE-\"\r\nPrefix=1\r\nSep=0\r\nTextAfter=\"\"\r\n"
         "Padding=3\r\nLeadingText=0\r\n"},
        {"first counter 5", kNever, "5",
         "[Zaehler]\r\nCounter=17\r\nRestart=0\r\nStart=5\r\nPeriod=\r\n\r\n"
         "[Optionen]\r\nTextBefore=\"RE-\"\r\nPrefix=1\r\nSep=0\r\nTextAfter=\"\"\r\n"
         "Padding=3\r\nLeadingText=0\r\n"},
    };
    for (const Case& c : cases) {
        TestPlatform platform;
        platform.now = kRangeDay;
        OptionsEntries standard;
        standard.text_before = "RE-";
        standard.prefix_index = kPrefixYYYY;
        standard.counter_text = "17";
        RangeList list(LoadDialogRanges(standard));
        ASSERT_EQ(list.ranges().size(), 1u);
        list.at(0).restart_index = c.restart;
        list.at(0).first_text = c.first;
        size_t refused = 99;
        EXPECT_TRUE(SaveDialogRanges(list, kRangeDay, NumberWasIssued, &refused)) << c.what;
        EXPECT_EQ(refused, 99u) << c.what;
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), c.file) << c.what;
        EXPECT_TRUE(platform.messages.empty()) << c.what;
    }
}

// Numbers drawn through the files' source are known to the journal; OK refuses a next counter
// that would give one of them again, for "Standard" alone as for a range beside it, and names
// the refused range so that the dialog can show it.
TEST(DialogRangesSave, RefusesACounterWhoseNumberTheJournalHolds) {
    TestPlatform platform;
    platform.now = kRangeDay;
    EXPECT_FALSE(NumberWasIssued("0001")) << "no journal yet";
    std::unique_ptr<NumberSource> source = OpenFileNumberSource();
    source->SaveRange(
        [] {
            Range r;
            r.name = "Gutschrift";
            r.format.TextBefore = "GS-";
            r.format.Width = 4;
            return r;
        }(),
        true);
    for (int i = 0; i < 3; ++i) source->DrawFrom(kStandardRange, "Test");
    source->DrawFrom("Gutschrift", "Test");
    EXPECT_TRUE(NumberWasIssued("0002"));
    EXPECT_TRUE(NumberWasIssued("GS-0001"));
    EXPECT_FALSE(NumberWasIssued("0004"));
    const std::string before = platform.ReadDataFile("vexo.ini");

    struct Case {
        const char* what;
        bool with_gutschrift;
        size_t changed;
        const char* counter;
        const char* message_part;  // nullptr: saved
    } cases[] = {
        {"Standard alone set back", false, 0, "2",
         "Die Nummer 0002 des Bereichs \"Standard\" wurde bereits vergeben"},
        {"Gutschrift set back", true, 1, "1",
         "Die Nummer GS-0001 des Bereichs \"Gutschrift\" wurde bereits vergeben"},
        {"Standard set back beside Gutschrift", true, 0, "3",
         "Die Nummer 0003 des Bereichs \"Standard\""},
    };
    for (const Case& c : cases) {
        platform.messages.clear();
        std::vector<RangeEntries> loaded = LoadDialogRanges(LoadOptionsEntries());
        if (!c.with_gutschrift) loaded.resize(1);
        RangeList list(loaded);
        list.at(c.changed).format.counter_text = c.counter;
        size_t refused = 99;
        EXPECT_FALSE(SaveDialogRanges(list, kRangeDay, NumberWasIssued, &refused)) << c.what;
        EXPECT_EQ(refused, c.changed) << c.what;
        ASSERT_EQ(platform.messages.size(), 1u) << c.what;
        EXPECT_NE(platform.messages[0].find(c.message_part), std::string::npos)
            << c.what << ": " << platform.messages[0];
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), before) << c.what;
    }
    RangeList list(LoadDialogRanges(LoadOptionsEntries()));
    list.at(1).format.counter_text = "7";
    EXPECT_TRUE(SaveDialogRanges(list, kRangeDay, NumberWasIssued));
    EXPECT_EQ(source->ReadNextNumberOf("Gutschrift"), "GS-0007");
    EXPECT_EQ(source->ReadNextNumberOf(kStandardRange), "0004");
}

TEST(DialogRanges, StandardShowsTheDialogsFieldsAndInactiveRangesAreMarked) {
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini",
                           "[Optionen]\r\nTextBefore=\"RE-\"\r\n[Zaehler]\r\nCounter=17\r\n"
                           "Restart=0\r\nStart=3\r\n[Bereiche]\r\nNamen=\"Angebot\"\r\n"
                           "[Bereich Angebot]\r\nCounter=4\r\nActive=0\r\n");
    OptionsEntries shown = LoadOptionsEntries();
    std::vector<RangeEntries> ranges = LoadDialogRanges(shown);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].format.text_before, "RE-");
    EXPECT_EQ(ranges[0].format.counter_text, "17");
    EXPECT_EQ(ranges[0].first_text, "3");
    EXPECT_EQ(RangeListText(ranges[0]), "Standard");
    EXPECT_EQ(RangeListText(ranges[1]), "Angebot (inaktiv)");
    EXPECT_EQ(ranges[1].format.counter_text, "4");
}

}  // namespace
}  // namespace vexo::forms
