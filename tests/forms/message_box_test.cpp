// The questions with German buttons, driven as a user would answer them.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "message_box.h"

namespace vexo::forms {
namespace {

using namespace testing;

int AskOverwrite(HWND owner = nullptr) {
    return AskQuestion(owner, L"Warnung", L"Die Datei 'C:\\R1.xml' existiert bereits.",
                       {{IDYES, L"&Ja"}, {IDNO, L"&Nein"}, {IDCANCEL, L"Abbrechen"}},
                       MB_YESNOCANCEL | MB_ICONWARNING);
}

// Windows of any language: the buttons carry the given German texts, not the system's.
TEST(Question, ShowsItsOwnButtonsAndReturnsTheChosenOne) {
    for (int answer : {IDYES, IDNO, IDCANCEL}) {
        int chosen = 0;
        std::wstring text;
        ASSERT_TRUE(DriveDialog(L"Warnung", [&] { chosen = AskOverwrite(); }, {[&](HWND d) {
                                    EXPECT_EQ(ItemText(d, IDYES), L"&Ja");
                                    EXPECT_EQ(ItemText(d, IDNO), L"&Nein");
                                    EXPECT_EQ(ItemText(d, IDCANCEL), L"Abbrechen");
                                    text = LongestStaticText(d);
                                    Click(d, answer);
                                }}));
        EXPECT_EQ(chosen, answer);
        EXPECT_EQ(text, L"Die Datei 'C:\\R1.xml' existiert bereits.");
    }
}

TEST(Question, EscapeCancelsAndTheFirstButtonIsTheDefault) {
    int chosen = 0;
    ASSERT_TRUE(DriveDialog(L"Vexo Add-In",
                            [&] {
                                chosen = AskQuestion(nullptr, L"Vexo Add-In", L"Excel",
                                                     {{IDCANCEL, L"Abbrechen"},
                                                      {IDTRYAGAIN, L"&Wiederholen"},
                                                      {IDCONTINUE, L"&Ignorieren"}},
                                                     MB_CANCELTRYCONTINUE | MB_ICONWARNING);
                            },
                            {[&](HWND d) {
                                EXPECT_EQ(ItemText(d, IDTRYAGAIN), L"&Wiederholen");
                                EXPECT_EQ(ItemText(d, IDCONTINUE), L"&Ignorieren");
                                EXPECT_EQ(GetFocus(), GetDlgItem(d, IDCANCEL));
                                PostKey(d, VK_ESCAPE);
                            }}));
    EXPECT_EQ(chosen, IDCANCEL);
}

}  // namespace
}  // namespace vexo::forms
