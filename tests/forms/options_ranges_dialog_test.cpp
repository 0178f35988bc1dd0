// The range list of "Vexo Optionen" driven by messages, with a private data folder.
#include <windows.h>

#include <gtest/gtest.h>

#include "counter.h"
#include "dialog_checks.h"
#include "dialog_controls.h"
#include "dialog_driver.h"
#include "dialogs.h"
#include "number_source.h"
#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using namespace testing;
using vexo::testing::TestPlatform;

int RangeCount(HWND d) {
    return static_cast<int>(SendDlgItemMessageW(d, kOptionsRanges, LB_GETCOUNT, 0, 0));
}

int SelectedRange(HWND d) {
    return static_cast<int>(SendDlgItemMessageW(d, kOptionsRanges, LB_GETCURSEL, 0, 0));
}

std::wstring RangeText(HWND d, int index) {
    wchar_t text[128] = {};
    SendDlgItemMessageW(d, kOptionsRanges, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

// Shown as part of the dialog (the dialog itself may not be visible yet).
bool Shown(HWND d, int id) {
    return (GetWindowLongW(GetDlgItem(d, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// As a click in the list: the selection and its notification.
void SelectRange(HWND d, int index) {
    SendDlgItemMessageW(d, kOptionsRanges, LB_SETCURSEL, index, 0);
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(kOptionsRanges, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, kOptionsRanges)));
}

// The named step in "Neuer Bereich".
DialogStep NameRange(const std::wstring& name) {
    return {L"Neuer Bereich", [name](HWND d) {
                EXPECT_EQ(GetFocus(), GetDlgItem(d, kRangeName));
                SetText(d, kRangeName, name);
                PostClick(d, IDOK);
            }};
}

std::string Section(const std::string& file, const std::string& name) {
    size_t at = file.find("[" + name + "]\r\n");
    if (at == std::string::npos) return "(missing)";
    size_t end = file.find("\r\n[", at + 1);
    return file.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at);
}

const char kStandardOnly[] = "[Optionen]\r\nTextBefore=\"RE \"\r\n[Zaehler]\r\nCounter=77\r\n";

// "Rechnung" restarting yearly and "Gutschrift" beside it, set up from the dialog; each range
// keeps its edits while another is shown, and "Standard" stays as it was.
TEST(OptionsRanges, AddsRangesKeepsTheirEditsAndOkWritesEach) {
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini", kStandardOnly);
    const std::string standard_before = ReadNextNumber();
    ASSERT_TRUE(DriveDialogs(
        [] { ShowOptionsDialog(nullptr); },
        {{L"Vexo Optionen",
          [&](HWND d) {
              EXPECT_TRUE(Shown(d, kOptionsRangesButton));
              EXPECT_FALSE(Shown(d, kOptionsRanges));
              Click(d, kOptionsRangesButton);
              RECT client;
              GetClientRect(d, &client);
              EXPECT_EQ(client.right, 505);
              EXPECT_EQ(client.bottom, 305);
              EXPECT_EQ(ClientRectOf(d, kOptionsOk).left, 344);
              EXPECT_TRUE(Shown(d, kOptionsRanges));
              EXPECT_FALSE(Shown(d, kOptionsRangesButton));
              ASSERT_EQ(RangeCount(d), 1);
              EXPECT_EQ(RangeText(d, 0), L"Standard");
              EXPECT_EQ(ItemText(d, kOptionsRestart), L"nie");
              EXPECT_EQ(ItemText(d, kOptionsFirst), L"1");
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kOptionsRangeRename)));
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kOptionsRangeActive)));
              PostClick(d, kOptionsRangeNew);
          }},
         NameRange(L"Rechnung"),
         {L"Vexo Optionen",
          [&](HWND d) {
              ASSERT_EQ(RangeCount(d), 2);
              EXPECT_EQ(SelectedRange(d), 1);
              EXPECT_EQ(ItemText(d, kOptionsTextBefore), L"RE ") << "the format it was added from";
              EXPECT_EQ(ItemText(d, kOptionsCounter), L"1");
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kOptionsRangeRename)));
              SetText(d, kOptionsTextBefore, L"RE-");
              SelectItem(d, kOptionsPrefix, 1);  // JJJJ
              SetText(d, kOptionsTextAfter, L"-");
              SelectItem(d, kOptionsRestart, 1);
              EXPECT_EQ(ItemText(d, kOptionsRestart), L"jährlich");
              EXPECT_EQ(ItemText(d, kOptionsPreview), L"RE-2008-0001");
              PostClick(d, kOptionsRangeNew);
          }},
         NameRange(L"Gutschrift"),
         {L"Vexo Optionen", [&](HWND d) {
              EXPECT_EQ(SelectedRange(d), 2);
              EXPECT_EQ(ItemText(d, kOptionsTextBefore), L"RE-");
              SetText(d, kOptionsTextBefore, L"GS-");
              SetText(d, kOptionsFirst, L"100");
              SelectRange(d, 1);
              EXPECT_EQ(ItemText(d, kOptionsTextBefore), L"RE-");
              EXPECT_EQ(Selection(d, kOptionsPrefix), 1);
              EXPECT_EQ(Selection(d, kOptionsRestart), 1);
              EXPECT_EQ(ItemText(d, kOptionsFirst), L"1");
              EXPECT_EQ(ItemText(d, kOptionsPreview), L"RE-2008-0001");
              SelectRange(d, 2);
              EXPECT_EQ(ItemText(d, kOptionsTextBefore), L"GS-");
              EXPECT_EQ(Selection(d, kOptionsRestart), 0);
              EXPECT_EQ(ItemText(d, kOptionsFirst), L"100");
              EXPECT_EQ(ItemText(d, kOptionsPreview), L"GS-2008-0001");
              SelectRange(d, 0);
              EXPECT_EQ(ItemText(d, kOptionsTextBefore), L"RE ");
              EXPECT_EQ(ItemText(d, kOptionsCounter), L"77");
              EXPECT_EQ(Selection(d, kOptionsPrefix), 0);
              EXPECT_EQ(Selection(d, kOptionsRestart), 0);
              Click(d, kOptionsOk);
          }}}));
    EXPECT_TRUE(platform.messages.empty());
    std::string file = platform.ReadDataFile("vexo.ini");
    EXPECT_NE(file.find("[Bereiche]\r\nNamen=\"Rechnung;Gutschrift\"\r\n"), std::string::npos)
        << file;
    EXPECT_EQ(Section(file, "Bereich Rechnung"),
              "[Bereich Rechnung]\r\nCounter=1\r\nTextBefore=\"RE-\"\r\nPrefix=1\r\nSep=0\r\n"
              "TextAfter=\"-\"\r\nPadding=3\r\nLeadingText=0\r\nRestart=1\r\nStart=1\r\n"
              "Period=2008\r\nActive=1\r\n\r\n");
    EXPECT_EQ(Section(file, "Bereich Gutschrift"),
              "[Bereich Gutschrift]\r\nCounter=1\r\nTextBefore=\"GS-\"\r\nPrefix=1\r\nSep=0\r\n"
              "TextAfter=\"-\"\r\nPadding=3\r\nLeadingText=0\r\nRestart=0\r\nStart=100\r\n"
              "Period=\r\nActive=1\r\n")
        << "the format of the range it was added from, the rule its own";
    EXPECT_EQ(Section(file, "Zaehler"), "[Zaehler]\r\nCounter=77\r\n\r\n")
        << "no rule for Standard";
    EXPECT_EQ(ReadNextNumber(), standard_before);
    EXPECT_EQ(OpenFileNumberSource()->DrawFrom("Rechnung", "Test").number, "RE-2008-0001");
}

// Ranges beside "Standard" show at once. A yearly rule on numbers without a year is refused on
// OK with the range shown and nothing written; "Abbrechen" then writes nothing either.
TEST(OptionsRanges, ARuleThatCouldRepeatNumbersIsRefusedAndNothingWritten) {
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini", std::string(kStandardOnly) +
                                           "[Bereiche]\r\nNamen=Angebot\r\n[Bereich Angebot]\r\n"
                                           "Counter=5\r\nTextBefore=\"AN-\"\r\n");
    const std::string before = platform.ReadDataFile("vexo.ini");
    ASSERT_TRUE(DriveDialog(L"Vexo Optionen", [] { ShowOptionsDialog(nullptr); },
                            {[&](HWND d) {
                                 EXPECT_TRUE(Shown(d, kOptionsRanges));
                                 ASSERT_EQ(RangeCount(d), 2);
                                 EXPECT_EQ(RangeText(d, 1), L"Angebot");
                                 SelectRange(d, 1);
                                 EXPECT_EQ(ItemText(d, kOptionsPreview), L"AN-0005");
                                 EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kOptionsRangeRename)))
                                     << "a stored range keeps its name";
                                 SelectItem(d, kOptionsRestart, 1);
                                 SelectRange(d, 0);
                                 Click(d, kOptionsOk);
                                 ASSERT_EQ(platform.messages.size(), 1u);
                                 EXPECT_NE(platform.messages[0].find(
                                               "Der Bereich \"Angebot\" soll jährlich neu "
                                               "beginnen, aber seine Nummern enthalten kein Jahr"),
                                           std::string::npos)
                                     << platform.messages[0];
                                 EXPECT_TRUE(IsWindow(d));
                                 EXPECT_EQ(SelectedRange(d), 1) << "the refused range is shown";
                                 EXPECT_EQ(ItemText(d, kOptionsTextBefore), L"AN-");
                             },
                             [&](HWND d) {
                                 EXPECT_EQ(platform.ReadDataFile("vexo.ini"), before);
                                 Click(d, IDCANCEL);
                             }}));
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), before);
}

// A next counter whose number the journal holds is refused, for "Standard" alone as for a range
// beside it; the counter field gets the focus and nothing is written.
TEST(OptionsRanges, ACounterWhoseNumberWasIssuedIsRefused) {
    struct Case {
        const char* what;
        bool with_gutschrift;
        int range;
        const wchar_t* counter;
        const char* message_part;
    } cases[] = {
        {"Standard alone", false, 0, L"2",
         "Die Nummer RE 0002 des Bereichs \"Standard\" wurde bereits vergeben"},
        {"Gutschrift", true, 1, L"1",
         "Die Nummer GS-0001 des Bereichs \"Gutschrift\" wurde bereits vergeben"},
    };
    for (const Case& c : cases) {
        TestPlatform platform;
        platform.WriteDataFile("vexo.ini", "[Optionen]\r\nTextBefore=\"RE \"\r\n");
        std::unique_ptr<NumberSource> source = OpenFileNumberSource();
        for (int i = 0; i < 3; ++i) source->DrawFrom(kStandardRange, "Test");
        if (c.with_gutschrift) {
            Range gutschrift;
            gutschrift.name = "Gutschrift";
            gutschrift.format.TextBefore = "GS-";
            gutschrift.format.Width = 4;
            source->SaveRange(gutschrift, true);
            source->DrawFrom("Gutschrift", "Test");
        }
        const std::string before = platform.ReadDataFile("vexo.ini");
        ASSERT_TRUE(
            DriveDialog(L"Vexo Optionen", [] { ShowOptionsDialog(nullptr); },
                        {[&](HWND d) {
                             if (c.range) SelectRange(d, c.range);
                             SetText(d, kOptionsCounter, c.counter);
                             Click(d, kOptionsOk);
                             ASSERT_EQ(platform.messages.size(), 1u) << c.what;
                             EXPECT_NE(platform.messages[0].find(c.message_part), std::string::npos)
                                 << c.what << ": " << platform.messages[0];
                             EXPECT_TRUE(IsWindow(d)) << c.what;
                         },
                         [&](HWND d) {
                             EXPECT_EQ(GetFocus(), GetDlgItem(d, kOptionsCounter));
                             PostKey(d, VK_ESCAPE);
                         }}))
            << c.what;
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), before) << c.what;
    }
}

// "Standard" stays active; another range is deactivated, marked in the list and stored so.
TEST(OptionsRanges, StandardCannotBeDeactivatedAnotherRangeCan) {
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini", std::string(kStandardOnly) +
                                           "[Bereiche]\r\nNamen=Angebot\r\n[Bereich Angebot]\r\n"
                                           "Counter=5\r\n");
    ASSERT_TRUE(
        DriveDialog(L"Vexo Optionen", [] { ShowOptionsDialog(nullptr); }, {[&](HWND d) {
                        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kOptionsRangeActive)));
                        // Even a click that reaches the dialog leaves "Standard" active.
                        SendMessageW(d, WM_COMMAND, MAKEWPARAM(kOptionsRangeActive, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(GetDlgItem(d, kOptionsRangeActive)));
                        ASSERT_EQ(platform.messages.size(), 1u);
                        EXPECT_EQ(platform.messages[0],
                                  "Der Bereich \"Standard\" kann nicht deaktiviert werden.");
                        EXPECT_EQ(RangeText(d, 0), L"Standard");
                        SelectRange(d, 1);
                        EXPECT_EQ(ItemText(d, kOptionsRangeActive), L"Dea&ktivieren");
                        Click(d, kOptionsRangeActive);
                        EXPECT_EQ(RangeText(d, 1), L"Angebot (inaktiv)");
                        EXPECT_EQ(ItemText(d, kOptionsRangeActive), L"A&ktivieren");
                        Click(d, kOptionsOk);
                    }}));
    EXPECT_EQ(platform.messages.size(), 1u);
    std::string file = platform.ReadDataFile("vexo.ini");
    EXPECT_NE(Section(file, "Bereich Angebot").find("Active=0\r\n"), std::string::npos) << file;
    EXPECT_EQ(Section(file, "Zaehler"), "[Zaehler]\r\nCounter=77\r\n");
}

}  // namespace
}  // namespace vexo::forms
