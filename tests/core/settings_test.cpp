/*
 * Tests how settings are read and written: the data folder path, the parsing of integers, booleans
 * and quoted or plain text, the table of named settings, and the settings file on the test
 * platform. Values are read through a Settings built from an IniFile string or loaded from disk.
 * Each round trip writes with Set or SetQuotedText, takes the INI text, and reads it back through
 * a fresh Settings. The file tests give each test its own TestPlatform for the data folder and
 * message boxes, and check encoding, line ends, failed writes and InfoPath validation.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include "error.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

using testing::TestPlatform;

// Ostrak and Vexo are appended with a trailing separator. A base already ending in a separator
// gets no second one, and an empty base yields a path from the root.
TEST(DataFolder, EndsWithOstrakVexo) {
#ifdef _WIN32
    EXPECT_EQ(ComposeDataFolder("C:\\Users\\a\\AppData\\Roaming"),
              "C:\\Users\\a\\AppData\\Roaming\\Ostrak\\Vexo\\");
    EXPECT_EQ(ComposeDataFolder("C:\\"), "C:\\Ostrak\\Vexo\\");
    EXPECT_EQ(ComposeDataFolder(""), "\\Ostrak\\Vexo\\");
#else
    EXPECT_EQ(ComposeDataFolder("/home/a/.local/share"), "/home/a/.local/share/Ostrak/Vexo/");
    EXPECT_EQ(ComposeDataFolder("/"), "/Ostrak/Vexo/");
    EXPECT_EQ(ComposeDataFolder(""), "/Ostrak/Vexo/");
#endif
}

struct IntegerCase {
    const char* stored;
    int32_t expected;  // with default 99
};

class IntegerValues : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerValues, ReadAsTheSettingsFileDefinesThem) {
    Settings s(IniFile(std::string("[Zaehler]\r\nCounter=") + GetParam().stored + "\r\n"));
    EXPECT_EQ(s.Integer("Zaehler", "Counter", 99), GetParam().expected);
}

// Decimal with an optional sign and hexadecimal after 0x or 0X are accepted. Hex is taken as 32
// bits, so 0xFFFFFFFF reads as -1, while a decimal value beyond the int32 range, such as
// 2147483648, gives the default. Trailing characters, dots and empty values give the default too.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerValues,
    ::testing::Values(IntegerCase{"41", 41}, IntegerCase{"-3", -3}, IntegerCase{"+7", 7},
                      IntegerCase{"0x10", 16}, IntegerCase{"0X1f", 31},
                      IntegerCase{"0xFFFFFFFF", -1}, IntegerCase{"0x", 99}, IntegerCase{"0x1G", 99},
                      IntegerCase{"abc", 99}, IntegerCase{"12a", 99}, IntegerCase{"1.000", 99},
                      IntegerCase{"", 99}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"2147483648", 99},
                      IntegerCase{"99999999999999999999", 99}));

// Any integer other than 0 is true, for example 5. A value that is not an integer, like x, or a
// missing key yields the given default.
TEST(Settings, BooleansAreIntegers) {
    Settings s(IniFile("[O]\r\na=1\r\nb=0\r\nc=5\r\nd=x\r\n"));
    EXPECT_TRUE(s.Boolean("O", "a", false));
    EXPECT_FALSE(s.Boolean("O", "b", true));
    EXPECT_TRUE(s.Boolean("O", "c", false));
    EXPECT_TRUE(s.Boolean("O", "d", true));
    EXPECT_FALSE(s.Boolean("O", "missing", false));
}

// The stored form encloses the text in quotes and doubles each inner quote, so a"b is stored as
// "a""b" and leading and trailing blanks survive.
TEST(Settings, QuotedTextRoundTripsBlanksAndQuotes) {
    struct Case {
        std::string text, stored;
    };
    for (const Case& c : {Case{"RE ", "\"RE \""}, Case{"a\"b", "\"a\"\"b\""}, Case{"", "\"\""},
                          Case{"  \"\" ", "\"  \"\"\"\" \""}}) {
        Settings s;
        s.SetQuotedText("Optionen", "TextBefore", c.text);
        EXPECT_EQ(*s.ini().Value("Optionen", "TextBefore"), c.stored);
        EXPECT_EQ(Settings(IniFile(s.ini().Text())).QuotedText("Optionen", "TextBefore", "-"),
                  c.text);
    }
}

// Without enclosing quotes the value is trimmed of blanks. An opening quote with no closing one is
// kept as part of the text, and after a closing quote the rest, here y, is dropped.
TEST(Settings, HandEditedQuotedTextIsTakenAsItStands) {
    Settings s(IniFile("[O]\r\na=  RE- \r\nb=\"open\r\nc=\"x\"y\r\n"));
    EXPECT_EQ(s.QuotedText("O", "a", ""), "RE-");
    EXPECT_EQ(s.QuotedText("O", "b", ""), "\"open");
    EXPECT_EQ(s.QuotedText("O", "c", ""), "x");
    EXPECT_EQ(s.QuotedText("O", "missing", "dflt"), "dflt");
}

// Single quotes enclose a value as well; quotes inside the value, as in the namespace declaration,
// stay.
TEST(Settings, PlainTextDropsOnePairOfEnclosingQuotes) {
    Settings s(IniFile("[I]\r\na='x'\r\nb=xmlns:my=\"urn:a\"\r\n"));
    EXPECT_EQ(s.Text("I", "a", ""), "x");
    EXPECT_EQ(s.Text("I", "b", ""), "xmlns:my=\"urn:a\"");
}

// Every text value of the table: its default on an empty file, and what was written comes back
// through the file, blanks and quotes included where the form keeps them.
TEST(SettingsTable, TextsReadTheirDefaultAndRoundTripInTheirForm) {
    const TextSetting* texts[] = {
        &setting::kTextBefore, &setting::kTextAfter,      &setting::kNameSpace, &setting::kPath,
        &setting::kSaveFolder, &setting::kTeamConnection, &setting::kTeamRange};
    for (const TextSetting* t : texts) {
        EXPECT_EQ(Settings().Get(*t), t->fallback) << t->key;
        // Quoted settings must keep outer blanks and an inner quote; the others are tried with an
        // inner blank only.
        std::string value = t->form == TextForm::Quoted ? " a\"b " : "a b";
        Settings s;
        s.Set(*t, value);
        EXPECT_EQ(Settings(IniFile(s.ini().Text())).Get(*t), value) << t->key;
        // Set writes under the table entry's own section and key.
        EXPECT_TRUE(s.ini().Value(t->section, t->key)) << t->key;
    }
}

TEST(SettingsTable, NumbersAndBooleansRoundTripAndDefault) {
    for (const IntegerSetting* n :
         {&setting::kCounter, &setting::kPrefix, &setting::kSep, &setting::kPadding}) {
        EXPECT_EQ(Settings().Get(*n), n->fallback) << n->key;
        Settings s;
        s.Set(*n, 7);
        EXPECT_EQ(Settings(IniFile(s.ini().Text())).Get(*n), 7) << n->key;
    }
    Settings s;
    // LeadingText defaults to false and round trips as a boolean.
    EXPECT_FALSE(s.Get(setting::kLeadingText));
    s.Set(setting::kLeadingText, true);
    EXPECT_TRUE(Settings(IniFile(s.ini().Text())).Get(setting::kLeadingText));
}

TEST(SettingsFile, MissingFileReadsDefaults) {
    TestPlatform p;
    EXPECT_EQ(ReadSaveFolder(), "C:\\");
    EXPECT_EQ(Settings::Load().Integer("Zaehler", "Counter", 1), 1);
    EXPECT_FALSE(p.DataFileExists("vexo.ini"));
}

TEST(SettingsFile, IsWrittenInTheAnsiCodePageWithCrLf) {
    TestPlatform p;
    // Both changes go through one UpdateSettings call, and WriteSaveFolder then adds a third
    // section.
    UpdateSettings([](Settings& s) {
        s.SetQuotedText("Optionen", "TextBefore", "Rechnung Nr. ");
        s.SetInteger("Zaehler", "Counter", 42);
    });
    WriteSaveFolder("C:\\Aufträge");
    // Sections are separated by a blank line with CRLF line ends, and ä is written as the single
    // byte E4 of the ANSI code page; reading converts it back.
    EXPECT_EQ(p.ReadDataFile("vexo.ini"),
              "[Optionen]\r\nTextBefore=\"Rechnung Nr. \"\r\n\r\n[Zaehler]\r\nCounter=42\r\n"
              "\r\n[InfoPath]\r\nSaveFolder=C:\\Auftr\xE4ge\r\n");
    EXPECT_EQ(ReadSaveFolder(), "C:\\Aufträge");
}

TEST(SettingsFile, FailedWriteLeavesTheOldFileIntact) {
    TestPlatform p;
    const std::string before = "[Zaehler]\r\nCounter=7\r\n";
    p.WriteDataFile("vexo.ini", before);
    // The read-only file makes the write fail, and the catch checks that the error text names the
    // settings path.
    p.SetReadOnly("vexo.ini", true);
    try {
        UpdateSettings([](Settings& s) {
            s.SetInteger("Zaehler", "Counter", 8);
            s.SetText("Optionen", "Sep", "2");
        });
        FAIL() << "write to a read-only file succeeded";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "In " + SettingsPath() + " kann nicht geschrieben werden");
    }
    p.SetReadOnly("vexo.ini", false);
    // Neither change of the failed update reached the file.
    EXPECT_EQ(p.ReadDataFile("vexo.ini"), before);
}

TEST(SettingsFile, MissingDataFolderIsAWriteError) {
    TestPlatform p;
    // A data folder that does not exist makes writing throw SettingsWriteError.
    p.app_data += "/does-not-exist";
    EXPECT_THROW(WriteSaveFolder("D:\\"), SettingsWriteError);
}

TEST(InfoPathSettings, RefusesEmptyOrBlankValues) {
    struct Case {
        const char* file;
        bool ok;
    };
    // Only a file with a namespace and a path that is not blank passes; a quoted path of blanks
    // counts as empty.
    const Case cases[] = {
        {"", false},
        {"[InfoPath]\r\nxNameSpace=xmlns:my=\"urn:x\"\r\n", false},
        {"[InfoPath]\r\nxNameSpace=xmlns:my=\"urn:x\"\r\nxPath=\"   \"\r\n", false},
        {"[InfoPath]\r\nxNameSpace=xmlns:my=\"urn:x\"\r\nxPath=/my:a/my:nr\r\n", true},
    };
    // The loader only says what is wrong; a command without a box of its own shows nothing.
    for (const Case& c : cases) {
        TestPlatform p;
        p.WriteDataFile("vexo.ini", c.file);
        InfoPathSettings loaded = LoadInfoPathSettings();
        EXPECT_EQ(loaded.problem.empty(), c.ok) << c.file;
        EXPECT_TRUE(p.messages.empty()) << c.file;
    }
    // ReadInfoPathSettings fills the namespace and path on success, and on failure shows exactly
    // one message box itself.
    for (const Case& c : cases) {
        TestPlatform p;
        p.WriteDataFile("vexo.ini", c.file);
        std::string ns, path;
        EXPECT_EQ(ReadInfoPathSettings(ns, path), c.ok) << c.file;
        if (c.ok) {
            EXPECT_TRUE(p.messages.empty());
            EXPECT_EQ(ns, "xmlns:my=\"urn:x\"");
            EXPECT_EQ(path, "/my:a/my:nr");
        } else {
            ASSERT_EQ(p.messages.size(), 1u);
            EXPECT_EQ(p.messages[0],
                      "Namespace oder Pfad für InfoPath sind nicht gültig. Überprüfen Sie die "
                      "InfoPath-Einstellungen.");
        }
    }
}

}  // namespace
}  // namespace vexo
