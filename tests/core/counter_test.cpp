/*
 * Tests the invoice counter through a TestPlatform that each test creates first and that holds
 * vexo.ini, vexolog.csv and the messages shown to the user. ReadNextNumber composes the next
 * number from the stored counter and the [Optionen] format without changing anything.
 * CommitCounter rereads the stored counter and advances it. DrawNumber does both and appends a
 * line to vexolog.csv. A counter that is malformed or too large must be refused with the file
 * unchanged and no log created.
 */
#include "counter.h"

#include <gtest/gtest.h>

#include "error.h"
#include "issue_log.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

using testing::TestPlatform;

TEST(Counter, FreshSystemIssuesOneWithFourDigits) {
    TestPlatform p;
    EXPECT_EQ(ReadNextNumber(), "0001");
    // Reading twice gives the same number, because reading never advances the counter.
    EXPECT_EQ(ReadNextNumber(), "0001");
    CommitCounter();
    // With no key stored, the counter counts as 1, so the commit writes 2 into a fresh [Zaehler]
    // section.
    EXPECT_EQ(p.ReadDataFile("vexo.ini"), "[Zaehler]\r\nCounter=2\r\n");
    EXPECT_EQ(ReadNextNumber(), "0002");
}

TEST(Counter, ComposesFromTheStoredFormat) {
    TestPlatform p;
    p.WriteDataFile("vexo.ini",
                    "[Optionen]\r\nTextBefore=\"RE-\"\r\nPrefix=3\r\nSep=2\r\nTextAfter=\"/\"\r\n"
                    "Padding=3\r\nLeadingText=0\r\n[Zaehler]\r\nCounter=41\r\n");
    // The counter 41 appears as 0041 between the fixed texts. The date part comes from the test
    // platform's clock, which also shows 2008-03 in the log below.
    EXPECT_EQ(ReadNextNumber(), "RE-2008-03/0041");
    CommitCounter();
    EXPECT_EQ(ReadNextNumber(), "RE-2008-03/0042");
}

// A counter that is no whole number from 1 to 2,147,483,646 once read as 1 and issued numbers
// again; now it is refused, named, and nothing changes. Only an absent key means 1.
TEST(Counter, CounterThatIsNoWholeNumberIsRefusedByName) {
    struct Bad {
        const char* stored;  // in the file's code page
        const char* shown;   // in the message
    };
    // Cases cover letters, the letter O in place of zero, empty text, zero, a negative value, one
    // past the int32 maximum, far past it, and a thousands separator.
    const Bad kBad[] = {{"zw\xF6lf", "zwölf"},
                        {"5OO", "5OO"},
                        {"", ""},
                        {"0", "0"},
                        {"-3", "-3"},
                        {"2147483648", "2147483648"},
                        {"99999999999", "99999999999"},
                        {"1.000", "1.000"}};
    for (const auto& [stored, shown] : kBad) {
        SCOPED_TRACE(shown);
        TestPlatform p;
        const std::string ini = std::string("[Zaehler]\r\nCounter=") + stored + "\r\n";
        p.WriteDataFile("vexo.ini", ini);
        // The unary plus turns each captureless lambda into a function pointer, so the braced list
        // has one element type.
        for (auto attempt :
             {+[] { ReadNextNumber(); }, +[] { DrawNumber("Makro "); }, +[] { CommitCounter(); }}) {
            try {
                attempt();
                ADD_FAILURE() << "not refused";
            } catch (const Error& e) {
                // The message must quote the stored text converted from the code page, e.g.
                // zw\xF6lf shown as zwölf.
                EXPECT_NE(std::string(e.what()).find("\"" + std::string(shown) + "\""),
                          std::string::npos)
                    << e.what();
            }
        }
        EXPECT_EQ(p.ReadDataFile("vexo.ini"), ini);
        EXPECT_FALSE(p.DataFileExists("vexolog.csv"));
    }
    // An absent Counter key in an existing section still issues 0001.
    TestPlatform p;
    p.WriteDataFile("vexo.ini", "[Zaehler]\r\nAnderes=1\r\n");
    EXPECT_EQ(DrawNumber("Makro "), "0001");
}

TEST(Counter, CommitRereadsTheStoredValue) {
    TestPlatform p;
    std::string n = ReadNextNumber();
    // The file changes between the read and the commit. The commit advances the reread 500, so the
    // earlier 0001 is stale and the next number is 0501.
    p.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=500\r\n");  // another process, a dialog
    CommitCounter();
    EXPECT_EQ(n, "0001");
    EXPECT_EQ(ReadNextNumber(), "0501");
}

TEST(Counter, LargestCounterIsRefusedBeforeAnythingChanges) {
    TestPlatform p;
    const std::string ini = "[Zaehler]\r\nCounter=2147483647\r\n";
    p.WriteDataFile("vexo.ini", ini);
    // The largest int32 value is still displayed, but issuing it is refused because no valid
    // counter could follow it.
    EXPECT_EQ(ReadNextNumber(), "2147483647");  // still shown
    EXPECT_THROW(ReadNumberToIssue(), Error);
    EXPECT_THROW(CommitCounter(), Error);
    EXPECT_THROW(DrawNumber("Makro "), Error);
    EXPECT_EQ(p.ReadDataFile("vexo.ini"), ini);
    EXPECT_FALSE(p.DataFileExists("vexolog.csv"));
    p.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=2147483646\r\n");
    // One below the largest is the highest number that can still be drawn.
    EXPECT_EQ(DrawNumber("Makro "), "2147483646");
}

TEST(Counter, FailedCommitKeepsTheCounter) {
    TestPlatform p;
    p.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=9\r\n");
    // With vexo.ini read-only, the commit fails and the counter stays at 9.
    p.SetReadOnly("vexo.ini", true);
    EXPECT_THROW(CommitCounter(), SettingsWriteError);
    EXPECT_EQ(ReadNextNumber(), "0009");
    // A draw whose commit fails writes no log line, so logging comes only after a successful
    // commit.
    EXPECT_THROW(DrawNumber("Makro "), SettingsWriteError);
    EXPECT_FALSE(p.DataFileExists("vexolog.csv"));
}

TEST(Counter, DrawIssuesCommitsAndLogs) {
    TestPlatform p;
    EXPECT_EQ(DrawNumber("Makro "), "0001");
    EXPECT_EQ(DrawNumber("Excel 12.0"), "0002");
    EXPECT_EQ(ReadNextNumber(), "0003");
    // A header line comes first, then one line per draw: the quoted number, the platform time, the
    // application name as passed (trailing blank kept), the user, and a trailing "; ".
    EXPECT_EQ(p.ReadDataFile("vexolog.csv"),
              "VEXO:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255\r\n"
              "\"0001\"; 2008-03-05 14:07:09; \"Makro \"; \"buchhaltung\"; \r\n"
              "\"0002\"; 2008-03-05 14:07:09; \"Excel 12.0\"; \"buchhaltung\"; \r\n");
}

// The dialog check allows a narrower range than the stored counter. Leading zeros are accepted
// ("00000042" gives 42); blanks, signs, separators and hex are not.
TEST(ValidateCounterText, AcceptsOneTo99999999Only) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"17", true, 17},       {"1", true, 1},          {"99999999", true, 99999999},
        {"00000042", true, 42}, {"", false, 0},          {"0", false, 0},
        {"-5", false, 0},       {"100000000", false, 0}, {"1.000", false, 0},
        {"12a", false, 0},      {" 17", false, 0},       {"2147483648", false, 0},
        {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        TestPlatform p;
        int32_t value = -1;
        EXPECT_EQ(ValidateCounterText(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            EXPECT_TRUE(p.messages.empty());
        } else {
            // On refusal, value keeps its prior -1, and exactly one message is shown, quoting the
            // rejected text first.
            EXPECT_EQ(value, -1) << "value changed for " << c.text;
            ASSERT_EQ(p.messages.size(), 1u);
            EXPECT_EQ(p.messages[0], std::string(c.text) +
                                         " ist keine gültige Ganzzahl. Geben Sie im Feld \r\n"
                                         "\"Nächster Zähler\" eine Zahl von 1 bis 99.999.999 ein.");
        }
    }
}

}  // namespace
}  // namespace vexo
