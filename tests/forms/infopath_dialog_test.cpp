// The InfoPath settings dialog driven by messages, with a private data folder.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "counter.h"
#include "dialog_checks.h"
#include "dialog_controls.h"
#include "dialog_driver.h"
#include "dialogs.h"
#include "error.h"
#include "module_version.h"
#include "resource_ids.h"
#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using namespace testing;
using vexo::testing::TestPlatform;

// Starts from an ini that holds only a counter section, so any write by the dialog would show as a
// changed file. A path is typed before Escape, so the test also proves that cancelling throws away
// edits rather than saving them.
TEST(InfoPathDialog, OpensEmptyWithFocusOnSpeichernAndEscapeWritesNothing) {
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=5\r\n");
    ASSERT_TRUE(DriveDialog(
        L"InfoPath Einstellungen", [] { ShowInfoPathSettingsDialog(nullptr); }, {[&](HWND d) {
            EXPECT_EQ(ItemText(d, kInfoPathNameSpace), L"");
            EXPECT_EQ(ItemText(d, kInfoPathPath), L"");
            EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
            EXPECT_EQ(ItemText(d, IDOK), L"Speichern");
            EXPECT_EQ(ItemText(d, kInfoPathSamplePath), L"Beispiel: /my:meineFelder/my:Vexo");
            SetText(d, kInfoPathPath, L"/my:x");
            // Escape goes through the dialog's own key handling. Afterwards the file must hold
            // exactly the bytes written at the start, with no empty InfoPath section added.
            PostKey(d, VK_ESCAPE);
        }}));
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), "[Zaehler]\r\nCounter=5\r\n");
}

TEST(InfoPathDialog, SpeichernAndEnterWriteBothAbbrechenKeepsThem) {
    // Each way of closing runs against its own fresh TestPlatform, so every pass starts from the
    // same ini holding a and b.
    enum Close { kClick, kEnter, kCancel };
    for (Close close : {kClick, kEnter, kCancel}) {
        TestPlatform platform;
        platform.WriteDataFile("vexo.ini", "[InfoPath]\r\nxNameSpace=a\r\nxPath=b\r\n");
        ASSERT_TRUE(DriveDialog(L"InfoPath Einstellungen",
                                [] { ShowInfoPathSettingsDialog(nullptr); }, {[&](HWND d) {
                                    EXPECT_EQ(ItemText(d, kInfoPathNameSpace), L"a");
                                    EXPECT_EQ(ItemText(d, kInfoPathPath), L"b");
                                    // The namespace value has a leading and a trailing blank,
                                    // double quotes and a non-ASCII letter. The expectation below
                                    // says all are stored unchanged: blanks kept, quotes not
                                    // escaped, and the letter written as the single code-page byte
                                    // \xE4.
                                    SetText(d, kInfoPathNameSpace, L" xmlns:my=\"urn:ä\" ");
                                    SetText(d, kInfoPathPath, L"/my:f/my:Vexo");
                                    if (close == kClick) Click(d, IDOK);
                                    if (close == kCancel) Click(d, IDCANCEL);
                                    if (close == kEnter) {
                                        // Focus is put in the path edit first, so Enter must save
                                        // even when the default button does not hold the focus.
                                        SetFocus(GetDlgItem(d, kInfoPathPath));
                                        PostKey(d, VK_RETURN);
                                    }
                                }}));
        // Clicking and Enter must both write both keys under their x-prefixed names. Only
        // Abbrechen leaves the original a and b.
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"),
                  close == kCancel ? "[InfoPath]\r\nxNameSpace=a\r\nxPath=b\r\n"
                                   : "[InfoPath]\r\nxNameSpace= xmlns:my=\"urn:\xE4\" \r\n"
                                     "xPath=/my:f/my:Vexo\r\n")
            << close;
    }
}

// The ini is made read-only so that saving fails. The failure must both end the modal dialog and
// reach the caller as SettingsWriteError.
TEST(InfoPathDialog, WriteFailureEndsTheDialogAndIsThrown) {
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini", "[InfoPath]\r\nxPath=b\r\n");
    platform.SetReadOnly("vexo.ini", true);
    bool thrown = false;
    ASSERT_TRUE(DriveDialog(L"InfoPath Einstellungen",
                            [&] {
                                // The catch sits inside the launching lambda because the error
                                // leaves ShowInfoPathSettingsDialog. DriveDialog must still return
                                // true, so the window has closed rather than being left open.
                                try {
                                    ShowInfoPathSettingsDialog(nullptr);
                                } catch (const SettingsWriteError&) {
                                    thrown = true;
                                }
                            },
                            {[&](HWND d) { Click(d, IDOK); }}));
    EXPECT_TRUE(thrown);
    // The flag is cleared again after the throw has been checked. The file must still hold exactly
    // its original bytes.
    platform.SetReadOnly("vexo.ini", false);
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), "[InfoPath]\r\nxPath=b\r\n");
}

}  // namespace
}  // namespace vexo::forms
