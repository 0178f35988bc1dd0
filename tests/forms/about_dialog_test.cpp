// The dialog "Info" and the dialogs' pictures.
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

TEST(AboutDialog, ShowsVersionRevisionAndLinkAndClosesWithEscapeOrSchliessen) {
    for (bool escape : {true, false}) {
        TestPlatform platform;
        ASSERT_TRUE(DriveDialog(L"Info", [] { ShowAboutDialog(nullptr); }, {[&](HWND d) {
                                    EXPECT_EQ(ItemText(d, kAboutTitle),
                                              L"Vexo Freeware 2007 Add-In");
                                    EXPECT_EQ(ItemText(d, kAboutPurpose),
                                              L"Fortlaufende Rechnungsnummern für Word und Excel");
                                    EXPECT_EQ(ItemText(d, kAboutVersion),
                                              std::wstring(L"0.0.0.0"));  // no version resource
                                    EXPECT_EQ(GetModuleVersionText(), "0.0.0.0");
                                    EXPECT_EQ(ItemText(d, kAboutRevision), L"2008-09-28 17:45:29");
                                    EXPECT_EQ(ItemText(d, kAboutNotes), L"Hinweise && Kontakt");
                                    wchar_t name[32];
                                    GetClassNameW(GetDlgItem(d, kAboutLink), name, 32);
                                    EXPECT_STREQ(name, L"SysLink");
                                    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDCANCEL));
                                    EXPECT_EQ(ItemText(d, IDCANCEL), L"Schließen");
                                    if (escape)
                                        PostKey(d, VK_ESCAPE);
                                    else
                                        Click(d, IDCANCEL);
                                }}));
    }
}

TEST(Pictures, LoadWithTheirSizesAndDepths) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    struct Case {
        int id, size, bits;
    };
    for (Case c : {Case{IDB_SYMBOL_INFO, 16, 24}, Case{IDB_SYMBOL_GEAR, 16, 24},
                   Case{IDB_SYMBOL_HASH, 16, 24}, Case{IDB_SYMBOL_SAVE, 16, 24},
                   Case{IDB_SYMBOL_LOG, 16, 24}, Case{IDB_SYMBOL_FOLDER, 16, 24},
                   Case{IDB_LARGE_INSERT, 32, 32}, Case{IDB_LARGE_SAVE, 32, 32}}) {
        auto bitmap = static_cast<HBITMAP>(
            LoadImageW(module, MAKEINTRESOURCEW(c.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(bitmap, nullptr) << c.id;
        DIBSECTION dib{};
        GetObjectW(bitmap, sizeof dib, &dib);
        EXPECT_EQ(dib.dsBm.bmWidth, c.size) << c.id;
        EXPECT_EQ(dib.dsBm.bmHeight, c.size) << c.id;
        EXPECT_EQ(dib.dsBm.bmBitsPixel, c.bits) << c.id;
        if (c.bits == 24) {  // the corner is transparent: magenta
            auto* corner = static_cast<BYTE*>(dib.dsBm.bmBits);
            EXPECT_EQ(corner[0], 255);
            EXPECT_EQ(corner[1], 0);
            EXPECT_EQ(corner[2], 255);
        }
        DeleteObject(bitmap);
    }
    for (int size : {16, 32, 48}) {
        auto icon = static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(IDI_VEXO_PAGE), IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << size;
        DestroyIcon(icon);
    }
}

}  // namespace
}  // namespace vexo::forms
