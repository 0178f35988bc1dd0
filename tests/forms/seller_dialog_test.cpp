// "Rechnungssteller" driven by messages, opened from the options dialog as a user does.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialog_controls.h"
#include "dialog_driver.h"
#include "dialogs.h"
#include "seller_entries.h"
#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using namespace testing;
using vexo::testing::TestPlatform;

constexpr int kName = kSellerFieldFirst + 0;    // BT-27
constexpr int kIban = kSellerFieldFirst + 11;   // BT-84
constexpr int kTerms = kSellerFieldFirst + 13;  // BT-20

TEST(SellerDialog, FromTheOptionsRefusesAWrongIbanThenSavesWhatWasTyped) {
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini", "[Rechnungssteller]\r\nBT-27=Alt GmbH\r\n");
    ASSERT_TRUE(DriveDialogs(
        [] { ShowOptionsDialog(nullptr); },
        {{L"Vexo Optionen",
          [](HWND d) {
              EXPECT_EQ(ItemText(d, kOptionsSeller), L"Re&chnungssteller...");
              PostClick(d, kOptionsSeller);
          }},
         {L"Rechnungssteller",
          [&](HWND d) {
              EXPECT_EQ(ItemText(d, kName), L"Alt GmbH");
              EXPECT_EQ(SendDlgItemMessageW(d, kSellerProfile, CB_GETCURSEL, 0, 0), 0);
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kSellerMeans)));
              EXPECT_EQ(ItemText(d, kSellerNote), L"");
              SetText(d, kName, L"  Muster Beratung GmbH ");
              SetText(d, kIban, L"DE02120300000000202052");
              SetText(d, kTerms, L"Zahlbar innerhalb von 14 Tagen ohne Abzug.");
              SendDlgItemMessageW(d, kSellerMeans, CB_SETCURSEL, 1, 0);  // SEPA-Überweisung
              SendDlgItemMessageW(d, kSellerProfile, CB_SETCURSEL, 1, 0);
              CheckDlgButton(d, kSellerSmallBusiness, BST_CHECKED);
              CheckDlgButton(d, kSellerSupplyOnIssueDate, BST_CHECKED);
              CheckDlgButton(d, kSellerHybridPdf, BST_CHECKED);
              Click(d, IDOK);
              ASSERT_EQ(platform.messages.size(), 1u);  // refused, the dialog stays
              EXPECT_NE(platform.messages[0].find("BT-84"), std::string::npos);
              EXPECT_EQ(platform.ReadDataFile("vexo.ini"),
                        "[Rechnungssteller]\r\nBT-27=Alt GmbH\r\n");
              SetText(d, kIban, L"DE02120300000000202051");
              Click(d, IDOK);
          }},
         {L"Vexo Optionen", [](HWND d) { Click(d, IDCANCEL); }}}));
    SellerEntries saved = LoadSellerEntries();
    EXPECT_EQ(saved.values, (std::map<std::string, std::string>{
                                {"BT-20", "Zahlbar innerhalb von 14 Tagen ohne Abzug."},
                                {"BT-27", "Muster Beratung GmbH"},
                                {"BT-81", "58"},
                                {"BT-84", "DE02120300000000202051"},
                                {"Kleinunternehmer", "true"},
                                {"Leistungszeitpunkt", "Rechnungsdatum"}}));
    EXPECT_EQ(saved.profile, einvoice::Profile::Zugferd);
    EXPECT_TRUE(saved.hybrid_pdf);
}

TEST(SellerDialog, AbbrechenWritesNothingAndTheLayoutFollowsTheDpi) {
    TestPlatform platform;
    ASSERT_TRUE(DriveDialog(L"Rechnungssteller", [] { ShowSellerDialog(nullptr); }, {[](HWND d) {
                                SetText(d, kName, L"Muster GmbH");
                                RECT suggested{10, 20, 900, 700};
                                SendMessageW(d, WM_DPICHANGED, MAKEWPARAM(144, 144),
                                             reinterpret_cast<LPARAM>(&suggested));
                                RECT client;
                                GetClientRect(d, &client);
                                EXPECT_EQ(client.right, 864);  // 576 at 150 %
                                RECT ok = ClientRectOf(d, IDOK);
                                EXPECT_EQ(ok.left, 618);
                                EXPECT_EQ(ok.bottom - ok.top, 38);
                                RECT iban = ClientRectOf(d, kIban);
                                EXPECT_GT(iban.left, 432);  // the second column
                                EXPECT_EQ(OverlappingControls(d), "");
                                PostKey(d, VK_ESCAPE);
                            }}));
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), "");
}

}  // namespace
}  // namespace vexo::forms
