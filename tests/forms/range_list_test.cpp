#include "range_list.h"

#include <gtest/gtest.h>

#include <set>

#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using testing::TestPlatform;

const LocalTime kToday{2027, 3, 5, 14, 7, 9};

RangeEntries Range(const char* name, int prefix = kPrefixNone, int restart = kRestartNever) {
    RangeEntries r;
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
    RangeList stored({Range("Rechnung"), Range("Standard"), Range("Gutschrift")});
    EXPECT_EQ(Names(stored), (std::vector<std::string>{"Standard", "Rechnung", "Gutschrift"}));
    RangeList none({Range("Rechnung")});
    EXPECT_EQ(Names(none), (std::vector<std::string>{"Standard", "Rechnung"}));
    EXPECT_TRUE(none.ranges().front().active);
}

TEST(RangeList, AddTakesTheFormatOfTheSelectedRangeWithCounterOne) {
    TestPlatform platform;
    RangeEntries standard = Range("Standard", kPrefixYYYY);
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
        {"", "Geben Sie einen Namen"},
        {"standard", "Einen Nummernkreis \"Standard\" gibt es schon."},
        {"GUTSCHRIFT", "Einen Nummernkreis \"Gutschrift\" gibt es schon."},
        {"RE[2027]", "unzulässiges Zeichen"},
        {"a=b", "unzulässiges Zeichen"},
        {"x;y", "unzulässiges Zeichen"},
        {"Tab\there", "unzulässiges Zeichen"},
        {" Angebot", "Leerzeichen"},
        {std::string(41, 'x'), "höchstens 40 Zeichen"},
    };
    for (const Case& c : cases) {
        TestPlatform platform;
        RangeList list({Range("Standard"), Range("Gutschrift"), Range("Angebot")});
        EXPECT_FALSE(list.Add(c.name, 0)) << c.name;
        EXPECT_FALSE(list.Rename(2, c.name)) << c.name;
        EXPECT_EQ(Names(list), (std::vector<std::string>{"Standard", "Gutschrift", "Angebot"}));
        ASSERT_EQ(platform.messages.size(), 2u) << c.name;
        for (const std::string& m : platform.messages)
            EXPECT_NE(m.find(c.message_part), std::string::npos) << c.name << ": " << m;
    }
    TestPlatform platform;
    RangeList list({Range("Standard"), Range("Gutschrift")});
    EXPECT_TRUE(list.Rename(1, "gutschrift")) << "its own name in another case";
    EXPECT_TRUE(list.Add(std::string(40, 'x'), 0));
    EXPECT_TRUE(platform.messages.empty());
}

TEST(RangeList, StandardCanBeNeitherRenamedNorDeactivated) {
    TestPlatform platform;
    RangeList list({Range("Standard"), Range("Angebot")});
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

// Every date part against every rule: a restart is refused exactly where the number would
// not tell the periods apart.
TEST(RangeRestart, IsRefusedWhereItCouldRepeatNumbers) {
    const std::set<int> with_month = {kPrefixYYYY_MM, kPrefixYY_MM, kPrefixMM_YYYY, kPrefixMM_YY,
                                      kPrefixJ_M,     kPrefixJ_MM,  kPrefixM_J,     kPrefixMM_J};
    for (int prefix = 0; prefix < kPrefixItemCount; ++prefix) {
        EXPECT_FALSE(RestartCanRepeat(prefix, kRestartNever)) << prefix;
        EXPECT_EQ(RestartCanRepeat(prefix, kRestartYearly), prefix == kPrefixNone) << prefix;
        EXPECT_EQ(RestartCanRepeat(prefix, kRestartMonthly), with_month.count(prefix) == 0)
            << prefix;
    }
}

TEST(RangeCheck, AppliesTheDialogsChecksAndTheRuleToEachRange) {
    struct Case {
        const char* what;
        RangeEntries range;
        const char* message_part;  // nullptr: accepted
    } cases[] = {
        {"yearly with the year", Range("Rechnung", kPrefixYYYY, kRestartYearly), nullptr},
        {"monthly with year and month", Range("Rechnung", kPrefixYY_MM, kRestartMonthly), nullptr},
        {"yearly without the year", Range("Rechnung", kPrefixNone, kRestartYearly),
         "Nummernkreis \"Rechnung\": Ein jährlicher Neubeginn braucht das Jahr"},
        {"monthly with the year alone", Range("Gutschrift", kPrefixYYYY, kRestartMonthly),
         "Nummernkreis \"Gutschrift\": Ein monatlicher Neubeginn braucht Jahr und Monat"},
        {"unknown rule", Range("Rechnung", kPrefixYYYY, 3), "nie, jährlich oder monatlich"},
    };
    cases[0].range.first_text = "100";
    for (const Case& c : cases) {
        TestPlatform platform;
        EXPECT_EQ(CheckRange(c.range, kToday, nullptr), c.message_part == nullptr) << c.what;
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
        RangeEntries counter = Range("Angebot"), first = Range("Angebot");
        counter.format.counter_text = bad;
        first.first_text = bad;
        EXPECT_FALSE(CheckRange(counter, kToday, nullptr)) << bad;
        EXPECT_FALSE(CheckRange(first, kToday, nullptr)) << bad;
        ASSERT_EQ(platform.messages.size(), 2u) << bad;
        EXPECT_NE(platform.messages[0].find("\"Nächster Zähler\""), std::string::npos);
    }
}

// The next counter can never be set to a value whose number was issued before, in the range's
// own format and period.
TEST(RangeCheck, RefusesANextCounterWhoseNumberWasIssued) {
    RangeEntries range = Range("Rechnung", kPrefixYYYY, kRestartYearly);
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
        EXPECT_EQ(CheckRange(range, kToday, was_issued), c.accepted) << c.counter;
        EXPECT_EQ(platform.messages.size(), c.accepted ? 0u : 1u) << c.counter;
        if (!c.accepted)
            EXPECT_NE(platform.messages[0].find("Die Nummer RE-20270016 wurde bereits vergeben"),
                      std::string::npos);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"RE-20270016", "RE-20270017", "RE-20270015"}));
}

}  // namespace
}  // namespace vexo::forms
