// The dialogs in team mode under Wine, driven by messages, against the real PostgreSQL
// server through Wine's ODBC bridge.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "dialog_controls.h"
#include "dialog_driver.h"
#include "dialogs.h"
#include "files.h"
#include "issue_log.h"
#include "seller_entries.h"
#include "settings.h"
#include "team_fixture.h"
#include "wide_text.h"

namespace vexo {
namespace {

using namespace forms::testing;
using testing::TeamTest;

class TeamDialogs : public TeamTest {
protected:
    void UseTeam(const std::string& connection) {
        platform.WriteDataFile("vexo.ini", "[Team]\r\nConnection=" + connection +
                                               "\r\nRange=" + config.range + "\r\n");
    }
    std::wstring TeamCaption() const {
        return L"Vexo Optionen \u2013 Team \u201E" + win32::Wide(config.range) + L"\u201C";
    }
};

TEST_F(TeamDialogs, OptionsEditTheRangeAndNeverSetTheCounterBelowAnIssuedNumber) {
    team::TeamStore store(config);
    for (int i = 0; i < 3; ++i) store.issue.Draw(config.range, "Makro ");
    UseTeam(admin);
    std::string ini = platform.ReadDataFile("vexo.ini");
    ASSERT_TRUE(DriveDialogs([] { forms::ShowOptionsDialog(nullptr); },
                             {{TeamCaption(), [&](HWND d) {
                                   EXPECT_EQ(ItemText(d, forms::kOptionsCounter), L"4");
                                   EXPECT_EQ(ItemText(d, forms::kOptionsTextBefore), L"RE-");
                                   EXPECT_EQ(ItemText(d, forms::kOptionsPreview), L"RE-0004");
                                   SetText(d, forms::kOptionsTextBefore, L"TM-");
                                   SetText(d, forms::kOptionsCounter, L"3");
                                   EXPECT_EQ(ItemText(d, forms::kOptionsPreview), L"TM-0003");
                                   Click(d, forms::kOptionsOk);
                                   ASSERT_EQ(platform.messages.size(), 1u);
                                   EXPECT_NE(
                                       platform.messages[0].find("Geben Sie mindestens 4 ein."),
                                       std::string::npos);
                                   EXPECT_TRUE(IsWindow(d));
                                   EXPECT_EQ(GetFocus(), GetDlgItem(d, forms::kOptionsCounter));
                                   EXPECT_EQ(store.issue.ReadNextNumber(config.range), "RE-0004");
                                   SetText(d, forms::kOptionsCounter, L"10");
                                   Click(d, forms::kOptionsOk);
                               }}}));
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(store.issue.ReadNextNumber(config.range), "TM-0010");
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini);  // the local counter stays as it was
}

TEST_F(TeamDialogs, TheTeamButtonSetsUpAPcWithoutPasswordAndTheOptionsOpenInTeamMode) {
    std::wstring result;
    ASSERT_TRUE(
        DriveDialogs([] { forms::ShowOptionsDialog(nullptr); },
                     {{L"Vexo Optionen",
                       [&](HWND d) {
                           EXPECT_EQ(ItemText(d, forms::kOptionsTeam), L"T&eam...");
                           PostClick(d, forms::kOptionsTeam);
                       }},
                      {L"Team-Verbindung",
                       [&](HWND d) {
                           EXPECT_EQ(ItemText(d, forms::kTeamConnection), L"");
                           EXPECT_EQ(ItemText(d, forms::kTeamRange), L"Standard");
                           EXPECT_EQ(ItemText(d, forms::kTeamTest), L"Verbindung &testen");
                           SetText(d, forms::kTeamConnection, win32::Wide(admin + ";PWD=geheim"));
                           SetText(d, forms::kTeamRange, win32::Wide(config.range));
                           Click(d, IDOK);
                           ASSERT_EQ(platform.messages.size(), 1u);
                           EXPECT_NE(platform.messages[0].find("keine Kennwörter im Klartext"),
                                     std::string::npos);
                           EXPECT_FALSE(platform.DataFileExists("vexo.ini"));
                           SetText(d, forms::kTeamConnection, win32::Wide(admin));
                           Click(d, forms::kTeamTest);
                           result = ItemText(d, forms::kTeamResult);
                           PostClick(d, IDOK);
                       }},
                      {TeamCaption(), [&](HWND d) {
                           EXPECT_EQ(ItemText(d, forms::kOptionsPreview), L"RE-0001");
                           Click(d, IDCANCEL);
                       }}}));
    EXPECT_EQ(result, L"Verbindung in Ordnung. Nächste Nummer im Nummernkreis \"" +
                          win32::Wide(config.range) + L"\": RE-0001");
    std::string ini = platform.ReadDataFile("vexo.ini");
    EXPECT_NE(ini.find("[Team]\r\nConnection=" + admin + "\r\nRange=" + config.range),
              std::string::npos)
        << ini;
    EXPECT_EQ(ini.find("PWD"), std::string::npos);
}

TEST_F(TeamDialogs, AnUnreachableServerOffersTheConnectionInsteadOfTheOptions) {
    UseTeam("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=vexo;UID=x");
    std::wstring text;
    ASSERT_TRUE(DriveDialogs([] { forms::ShowOptionsDialog(nullptr); },
                             {{L"Vexo Team",
                               [&](HWND d) {
                                   text = LongestStaticText(d);
                                   PostClick(d, IDOK);
                               }},
                              {L"Team-Verbindung", [&](HWND d) { Click(d, IDCANCEL); }}}));
    EXPECT_EQ(text.rfind(L"Der Team-Server ist nicht erreichbar.", 0), 0u);
}

TEST_F(TeamDialogs, LeavingTeamModeAsksFirstAndMovesTheLocalCounterAboveTheRange) {
    team::TeamStore store(config);
    for (int i = 0; i < 4; ++i) store.issue.Draw(config.range, "Makro ");
    UseTeam(admin);
    const std::string ini = platform.ReadDataFile("vexo.ini");
    std::wstring question;
    bool saved = true;
    auto empty_and_ok = [](HWND d) {
        SetText(d, forms::kTeamConnection, L"");
        PostClick(d, IDOK);
    };
    ASSERT_TRUE(DriveDialogs([&] { saved = forms::ShowTeamConnectionDialog(nullptr); },
                             {{L"Team-Verbindung", empty_and_ok},
                              {L"Vexo Team",
                               [&](HWND d) {
                                   question = LongestStaticText(d);
                                   PostClick(d, IDCANCEL);
                               }},
                              {L"Team-Verbindung",
                               [&](HWND d) {
                                   EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini);
                                   empty_and_ok(d);
                               }},
                              {L"Vexo Team", [&](HWND d) { PostClick(d, IDOK); }}}));
    EXPECT_TRUE(saved);
    EXPECT_NE(question.find(L"kann Nummern wiederholen"), std::wstring::npos) << Narrow(question);
    EXPECT_FALSE(team::ReadTeamConfig());
    EXPECT_NE(platform.ReadDataFile("vexo.ini").find("Counter=5"), std::string::npos)
        << platform.ReadDataFile("vexo.ini");
}

TEST_F(TeamDialogs, AConnectionSetByPolicyIsShownReadOnlyWithTheAdministratorsNote) {
    platform.policy[{PolicyScope::Machine, "Connection"}] = admin;
    platform.policy[{PolicyScope::Machine, "Range"}] = config.range;
    bool saved = true;
    ASSERT_TRUE(DriveDialogs(
        [&] { saved = forms::ShowTeamConnectionDialog(nullptr); },
        {{L"Team-Verbindung", [&](HWND d) {
              EXPECT_EQ(ItemText(d, forms::kTeamConnection), win32::Wide(admin));
              for (int id : {forms::kTeamConnection, forms::kTeamRange})
                  EXPECT_TRUE(GetWindowLongW(GetDlgItem(d, id), GWL_STYLE) & ES_READONLY);
              EXPECT_EQ(
                  ItemText(d, forms::kTeamHint)
                      .rfind(L"Diese Team-Verbindung hat der Administrator per Richtlinie", 0),
                  0u);
              Click(d, IDOK);
          }}}));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(platform.DataFileExists("vexo.ini"));
}

// "Rechnungssteller" in team mode shows the team's terms, every one read-only with the note;
// OK keeps them and saves the PC's own profile alone.
TEST_F(TeamDialogs, SellerSettingsInTeamModeAreShownReadOnlyWithTheNote) {
    const SellerTerms team_terms = {{"BT-27", "Team Beratung GmbH"}, {"BT-81", "58"}};
    team::TeamStore(config).journal.SaveSellerTerms(team_terms);
    UseTeam(admin);
    bool saved = false;
    ASSERT_TRUE(DriveDialogs(
        [&] { saved = forms::ShowSellerDialog(nullptr); },
        {{L"Rechnungssteller", [&](HWND d) {
              EXPECT_EQ(ItemText(d, forms::kSellerFieldFirst), L"Team Beratung GmbH");
              for (size_t i = 0; i < std::size(forms::kSellerFields); ++i) {
                  HWND field = GetDlgItem(d, forms::kSellerFieldFirst + static_cast<int>(i));
                  EXPECT_TRUE(GetWindowLongW(field, GWL_STYLE) & ES_READONLY)
                      << forms::kSellerFields[i].term;
              }
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, forms::kSellerMeans)));
              EXPECT_EQ(SendDlgItemMessageW(d, forms::kSellerMeans, CB_GETCURSEL, 0, 0), 1);
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, forms::kSellerSmallBusiness)));
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, forms::kSellerSupplyOnIssueDate)));
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, forms::kSellerProfile)));
              EXPECT_EQ(ItemText(d, forms::kSellerNote)
                            .rfind(L"Im Team-Betrieb gelten diese Angaben f\u00FCr jeden PC", 0),
                        0u);
              // A read-only edit takes no typing, but a message sets its text all the same.
              SetText(d, forms::kSellerFieldFirst, L"Anders GmbH");
              SendDlgItemMessageW(d, forms::kSellerProfile, CB_SETCURSEL, 1, 0);
              Click(d, IDOK);
          }}}));
    EXPECT_TRUE(saved);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(team::TeamStore(config).journal.ReadSellerTerms(), team_terms);
    EXPECT_EQ(forms::LoadSellerEntries().profile, einvoice::Profile::Zugferd);
}

std::wstring Cell(HWND d, int row, int column) {
    wchar_t text[256] = {};
    ListView_GetItemText(GetDlgItem(d, forms::kLogfileList), row, column, text, 256);
    return text;
}

int CurrentRow(HWND d) {
    return ListView_GetNextItem(GetDlgItem(d, forms::kLogfileList), -1, LVNI_FOCUSED);
}

void ClickColumn(HWND d, int column) {
    NMLISTVIEW click{};
    click.hdr = {GetDlgItem(d, forms::kLogfileList), static_cast<UINT_PTR>(forms::kLogfileList),
                 static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageW(d, WM_NOTIFY, forms::kLogfileList, reinterpret_cast<LPARAM>(&click));
}

TEST_F(TeamDialogs, TheLogViewerShowsTheTeamsLogWithTheMachineAndSortsInTheDatabase) {
    Sql("INSERT INTO vexo_issue_log SELECT " + Quoted() +
        ", g, 'RE-' || lpad(g::text, 4, '0'), TIMESTAMP '2008-03-01' + g * INTERVAL '1 minute', "
        "'Word 11.0', 'buchhaltung', 'PC' || (g % 7), 'vergeben' FROM generate_series(1, 5000) g");
    UseTeam(admin);
    ASSERT_TRUE(DriveDialogs([] { forms::ShowLogfileDialog(nullptr); },
                             {{L"Vexo Logile", [&](HWND d) {
                                   HWND list = GetDlgItem(d, forms::kLogfileList);
                                   EXPECT_EQ(ListView_GetItemCount(list), 5000);
                                   wchar_t caption[32] = {};
                                   LVCOLUMNW column{};
                                   column.mask = LVCF_TEXT;
                                   column.pszText = caption;
                                   column.cchTextMax = 32;
                                   const wchar_t* captions[] = {L"Vexo",      L"Datum",
                                                                L"Anwendung", L"Benutzer",
                                                                L"Rechner",   L"Status"};
                                   for (int c = 0; c < 6; ++c) {
                                       ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, c,
                                                                reinterpret_cast<LPARAM>(&column)));
                                       EXPECT_STREQ(caption, captions[c]);
                                       EXPECT_GT(ListView_GetColumnWidth(list, c), 20);
                                   }
                                   EXPECT_EQ(Cell(d, 0, 0), L"RE-0001");
                                   EXPECT_EQ(Cell(d, 0, 1), L"2008-03-01 00:01:00");
                                   EXPECT_EQ(Cell(d, 0, 4), L"PC1");
                                   EXPECT_EQ(Cell(d, 0, 5), L"vergeben");
                                   EXPECT_EQ(Cell(d, 4321, 0), L"RE-4322");
                                   Click(d, forms::kLogfileNext);
                                   Click(d, forms::kLogfileNext);  // RE-0003, on PC3
                                   ClickColumn(d, 4);              // by machine: PC0 ... PC6
                                   int current = CurrentRow(d);
                                   EXPECT_EQ(Cell(d, current, 0), L"RE-0003");
                                   EXPECT_EQ(Cell(d, 0, 4), L"PC0");
                                   EXPECT_EQ(Cell(d, 0, 0), L"RE-0007");
                                   EXPECT_EQ(Cell(d, 4999, 4), L"PC6");
                                   ClickColumn(d, 0);
                                   ClickColumn(d, 0);  // the number, descending
                                   EXPECT_EQ(Cell(d, 0, 0), L"RE-5000");
                                   EXPECT_EQ(Cell(d, CurrentRow(d), 0), L"RE-0003");
                                   Click(d, forms::kLogfileLast);
                                   EXPECT_EQ(CurrentRow(d), 4999);
                                   EXPECT_EQ(Cell(d, 4999, 0), L"RE-0001");
                                   PostKey(d, VK_ESCAPE);
                               }}}));
    EXPECT_FALSE(files::Exists(LogPath()));
    EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace vexo
