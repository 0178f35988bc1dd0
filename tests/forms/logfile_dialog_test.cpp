// The log viewer "Vexo Logfile" driven by messages, with a private data folder.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "counter.h"
#include "dialog_checks.h"
#include "dialog_controls.h"
#include "dialog_driver.h"
#include "dialogs.h"
#include "einvoice_issue.h"
#include "einvoiced_number.h"
#include "error.h"
#include "files.h"
#include "journal_check.h"
#include "module_version.h"
#include "number_source.h"
#include "resource_ids.h"
#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using namespace testing;
using vexo::testing::TestPlatform;

// The same log as in the row tests. The second row's user is stored in the code page, and the list
// must show it as Müller.
const std::string kLog =
    "VEXO:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255\r\n"
    "\"RE-2\"; 2008-03-05 14:07:09; \"Word 12.0\"; \"buchhaltung\"; \r\n"
    "\"RE-1\"; 2008-03-04 09:00:00; \"Excel 12.0\"; \"M\xFCller\"; \r\n"
    "\"RE-3\"; 2008-03-06 10:30:00; \"Makro \"; \"buchhaltung\"; \r\n";

// Reads a cell through the list-view message, as the window would draw it. 256 characters are
// enough for the test data.
std::wstring Cell(HWND d, int row, int column) {
    wchar_t text[256] = {};
    ListView_GetItemText(GetDlgItem(d, kLogfileList), row, column, text, 256);
    return text;
}

// The current row is the focused item, not the selected one; -1 when there is none.
int CurrentRow(HWND d) {
    return ListView_GetNextItem(GetDlgItem(d, kLogfileList), -1, LVNI_FOCUSED);
}

// Imitates a header click by sending the dialog the LVN_COLUMNCLICK notification the list would
// send its parent. iItem is -1 as for a click on the header.
void ClickColumn(HWND d, int column) {
    NMLISTVIEW click{};
    click.hdr = {GetDlgItem(d, kLogfileList), static_cast<UINT_PTR>(kLogfileList),
                 static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageW(d, WM_NOTIFY, kLogfileList, reinterpret_cast<LPARAM>(&click));
}

// Without vexolog.csv only an error box titled Fehler appears. Its text is in the box, not in
// platform.messages.
TEST(LogfileDialog, WithoutLogOnlyTheErrorBoxIsShown) {
    TestPlatform platform;
    std::wstring text;
    ASSERT_TRUE(DriveDialog(L"Fehler", [] { ShowLogfileDialog(nullptr); }, {[&](HWND d) {
                                text = LongestStaticText(d);
                                Click(d, IDOK);
                            }}));
    EXPECT_EQ(text, L"Es ist kein Logfile vorhanden.");
    EXPECT_TRUE(platform.messages.empty());
}

TEST(LogfileDialog, ShowsTheRowsVirtuallyAndSortsWithoutWriting) {
    TestPlatform platform;
    platform.WriteDataFile("vexolog.csv", kLog);
    ASSERT_TRUE(DriveDialog(
        L"Vexo Logile", [] { ShowLogfileDialog(nullptr); }, {[&](HWND d) {
            HWND list = GetDlgItem(d, kLogfileList);
            // With LVS_OWNERDATA the list stores only the row count and asks the dialog for each
            // cell it draws.
            EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & LVS_OWNERDATA);
            ExpectCommonControls6Active();
            EXPECT_EQ(ListView_GetItemCount(list), 3);
            wchar_t caption[32] = {};
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT;
            column.pszText = caption;
            column.cchTextMax = 32;
            const wchar_t* captions[] = {L"Vexo", L"Datum", L"Anwendung", L"Benutzer"};
            for (int c = 0; c < 4; ++c) {
                SendMessageW(list, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
                EXPECT_STREQ(caption, captions[c]);
                // Each column is sized to its content, wider than 20 pixels.
                EXPECT_GT(ListView_GetColumnWidth(list, c), 20);
            }
            EXPECT_EQ(Cell(d, 0, 0), L"RE-2");
            EXPECT_EQ(Cell(d, 1, 3), L"Müller");
            EXPECT_EQ(Cell(d, 2, 1), L"2008-03-06 10:30:00");
            EXPECT_EQ(Cell(d, 2, 2), L"Makro ");
            RECT header;
            GetWindowRect(ListView_GetHeader(list), &header);
            // Header and rows are both 18 pixels high.
            EXPECT_EQ(header.bottom - header.top, 18);
            RECT row;
            ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS);
            EXPECT_EQ(row.bottom - row.top, 18);
            EXPECT_EQ(CurrentRow(d), 0);
            // The navigation buttons move the focused row and give focus back to the list.
            Click(d, kLogfileNext);
            EXPECT_EQ(CurrentRow(d), 1);
            EXPECT_EQ(GetFocus(), list);
            // Last then Next stays on row 2, and First then Prior stays on row 0: movement stops
            // at the ends and does not wrap.
            Click(d, kLogfileLast);
            Click(d, kLogfileNext);
            EXPECT_EQ(CurrentRow(d), 2);
            Click(d, kLogfileFirst);
            Click(d, kLogfilePrior);
            EXPECT_EQ(CurrentRow(d), 0);
            // Each wheel notch moves the current row by one: down to 1, then up to 0.
            SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
            EXPECT_EQ(CurrentRow(d), 1);  // RE-1
            SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
            EXPECT_EQ(CurrentRow(d), 0);

            // The first click sorts ascending. RE-2, current at row 0, is found at row 1
            // afterwards.
            ClickColumn(d, 0);
            EXPECT_EQ(Cell(d, 0, 0) + Cell(d, 1, 0) + Cell(d, 2, 0), L"RE-1RE-2RE-3");
            EXPECT_EQ(CurrentRow(d), 1);  // the current record stays current
            // A second click on the same column reverses the order.
            ClickColumn(d, 0);
            EXPECT_EQ(Cell(d, 0, 0) + Cell(d, 1, 0) + Cell(d, 2, 0), L"RE-3RE-2RE-1");
            // A new column sorts ascending by date again, so RE-1 of 2008-03-04 comes first.
            ClickColumn(d, 1);
            EXPECT_EQ(Cell(d, 0, 1), L"2008-03-04 09:00:00");

            // The find searches the sorted date column, so the date prefix finds RE-3 at row 2.
            LVFINDINFOW find{LVFI_STRING | LVFI_PARTIAL, L"2008-03-06", 0, {}, 0};
            EXPECT_EQ(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(&find)),
                      2);
            EXPECT_EQ(ItemText(d, IDCANCEL), L"Schließen");
            SetFocus(list);
            // Enter in the list closes the dialog.
            PostKey(d, VK_RETURN);
        }}));
    // Sorting rewrote nothing in the file and showed no message.
    EXPECT_EQ(platform.ReadDataFile("vexolog.csv"), kLog);
    EXPECT_TRUE(platform.messages.empty());
}

TEST(LogfileDialog, EscapeAndSchliessenClose) {
    // Both Escape and Schließen close the dialog. With a header-only log the list is empty, and
    // Next has nothing to move to.
    for (bool escape : {true, false}) {
        TestPlatform platform;
        platform.WriteDataFile("vexolog.csv", "VEXO:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255\r\n");
        ASSERT_TRUE(DriveDialog(L"Vexo Logile", [] { ShowLogfileDialog(nullptr); }, {[&](HWND d) {
                                    EXPECT_EQ(ListView_GetItemCount(GetDlgItem(d, kLogfileList)),
                                              0);
                                    Click(d, kLogfileNext);  // nothing to move to
                                    if (escape)
                                        PostKey(d, VK_ESCAPE);
                                    else
                                        Click(d, IDCANCEL);
                                }}));
    }
}

// "Stornieren..." voids the selected number with the reason its dialog asks for: without a
// reason, or a second time, it is refused and the dialog stays; the row then shows the void,
// and "Prüfen" shows the check. vexolog.csv keeps its lines.
TEST(LogfileDialog, StornierenVoidsTheSelectedNumberOnceAndPruefenShowsTheCheck) {
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini", "[Optionen]\r\nTextBefore=\"RE-\"\r\n");
    // Three draws give RE-0001 to RE-0003 and write vexolog.csv, which is kept to prove the void
    // leaves it unchanged.
    for (int i = 0; i < 3; ++i) OpenNumberSource()->DrawFrom(kStandardRange, "Excel 12.0");
    std::string log = platform.ReadDataFile("vexolog.csv");
    std::wstring summary;
    size_t refusals = 0;
    // The second argument is the application name that the void is recorded under.
    ASSERT_TRUE(DriveDialogs([] { ShowLogfileDialog(nullptr, "Word 16.0"); },
                             {{L"Vexo Logile",
                               [&](HWND d) {
                                   EXPECT_EQ(Cell(d, 1, 0), L"RE-0002");
                                   // Column 4 is the status, empty before the void.
                                   EXPECT_EQ(Cell(d, 1, 4), L"");
                                   EXPECT_EQ(ItemText(d, kLogfileVoid), L"Stornieren...");
                                   EXPECT_EQ(ItemText(d, kLogfileCheck), L"Prüfen");
                                   EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kLogfileVoid)));
                                   Click(d, kLogfileNext);
                                   // Posted rather than clicked, because the click opens the next
                                   // modal dialog, which the next step handles.
                                   PostClick(d, kLogfileVoid);
                               }},
                              {L"Nummer stornieren",
                               [&](HWND d) {
                                   EXPECT_EQ(ItemText(d, kVoidNumber), L"RE-0002");
                                   EXPECT_EQ(GetFocus(), GetDlgItem(d, kVoidReason));
                                   // An empty reason is refused with one message, the dialog stays
                                   // open, and focus returns to the reason field.
                                   Click(d, IDOK);  // no reason
                                   EXPECT_EQ(platform.messages.size(), ++refusals);
                                   EXPECT_TRUE(IsWindow(d));
                                   EXPECT_EQ(GetFocus(), GetDlgItem(d, kVoidReason));
                                   // The reason holds a comma, quotes and a non-ASCII letter, and
                                   // the row must show it unchanged.
                                   SetText(d, kVoidReason, L"Fehldruck, Kunde \"Müller\"");
                                   PostClick(d, IDOK);
                               }},
                              {L"Vexo Logile",
                               [&](HWND d) {
                                   // After the void only row 1 shows the status, and it stays
                                   // current.
                                   EXPECT_EQ(Cell(d, 1, 4),
                                             L"storniert: Fehldruck, Kunde \"Müller\"");
                                   EXPECT_EQ(Cell(d, 0, 4) + Cell(d, 2, 4), L"");
                                   EXPECT_EQ(CurrentRow(d), 1);
                                   PostClick(d, kLogfileVoid);
                               }},
                              {L"Nummer stornieren",
                               [&](HWND d) {
                                   SetText(d, kVoidReason, L"noch einmal");
                                   // A second void of the same number is refused, and Escape then
                                   // leaves the dialog.
                                   Click(d, IDOK);  // voided before
                                   EXPECT_EQ(platform.messages.size(), ++refusals);
                                   EXPECT_TRUE(IsWindow(d));
                                   PostKey(d, VK_ESCAPE);
                               }},
                              {L"Vexo Logile", [&](HWND d) { PostClick(d, kLogfileCheck); }},
                              {L"Vexo Prüfung",
                               [&](HWND d) {
                                   summary = ItemText(d, kCheckSummary);
                                   Click(d, IDCANCEL);
                               }},
                              {L"Vexo Logile", [&](HWND d) { Click(d, IDCANCEL); }}}));
    // Two refusal messages were shown; the second names the voided number.
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_NE(platform.messages[1].find("RE-0002"), std::string::npos) << platform.messages[1];
    EXPECT_NE(summary.find(L"storniert 1"), std::wstring::npos) << Narrow(summary);
    // The summary's lines are separated by CR LF so the edit control breaks them.
    EXPECT_NE(summary.find(L"\r\nErgebnis: in Ordnung"), std::wstring::npos) << Narrow(summary);
    journal::CheckReport report = OpenNumberSource()->Check();
    EXPECT_EQ(report.voided, 1);
    EXPECT_EQ(report.issued, 3);
    // The journal counts one void among three issued numbers, and vexolog.csv is unchanged.
    EXPECT_EQ(platform.ReadDataFile("vexolog.csv"), log);
}

// "Stornieren..." on a number that carries an e-invoice offers the credit note instead of the
// void: its range ("Gutschrift" offered), reason and folder; a refusal is shown and the dialog
// stays, the credit note written closes it and the rows show its number. A plain number is
// offered the void as before.
TEST(LogfileDialog, StornierenOffersTheCreditNoteForAnEInvoicedNumber) {
    TestPlatform platform;
    vexo::testing::TempFolder out;
    platform.WriteDataFile("vexo.ini", "[Optionen]\r\nTextBefore=\"RE-\"\r\n");
    auto source = OpenNumberSource();
    source->DrawFrom(kStandardRange, "Excel 12.0");
    // RE-0001 is plain; RE-0002 carries a CII e-invoice.
    ASSERT_EQ(
        vexo::testing::IssueEInvoiceBesideCreditRange(*source, out.path(), einvoice::Syntax::Cii),
        "RE-0002");
    size_t shown = 0;
    ASSERT_TRUE(DriveDialogs([] { ShowLogfileDialog(nullptr, "Word 16.0"); },
                             {{L"Vexo Logile",
                               [&](HWND d) {
                                   EXPECT_EQ(Cell(d, 0, 0), L"RE-0001");
                                   // A plain number is offered the void dialog, which Escape
                                   // closes.
                                   PostClick(d, kLogfileVoid);
                               }},
                              {L"Nummer stornieren", [&](HWND d) { PostKey(d, VK_ESCAPE); }},
                              {L"Vexo Logile",
                               [&](HWND d) {
                                   Click(d, kLogfileNext);
                                   EXPECT_EQ(Cell(d, CurrentRow(d), 0), L"RE-0002");
                                   PostClick(d, kLogfileVoid);
                               }},
                              {L"Gutschrift zur E-Rechnung",
                               [&](HWND d) {
                                   EXPECT_EQ(ItemText(d, kCreditNoteNumber), L"RE-0002");
                                   EXPECT_EQ(ItemText(d, kCreditNoteRange), L"Gutschrift");
                                   EXPECT_EQ(GetFocus(), GetDlgItem(d, kCreditNoteReason));
                                   // The credit-note dialog's controls must not overlap.
                                   EXPECT_EQ(OverlappingControls(d), "");
                                   SetText(d, kCreditNoteReason, L"Leistung nicht erbracht");
                                   SetText(d, kCreditNoteFolder, L"");
                                   // An empty folder is refused with one message that names the
                                   // folder, and the dialog stays open.
                                   Click(d, IDOK);  // no folder
                                   EXPECT_EQ(platform.messages.size(), ++shown);
                                   EXPECT_TRUE(IsWindow(d));
                                   SetText(d, kCreditNoteFolder, win32::Wide(out.path()));
                                   PostClick(d, IDOK);
                               }},
                              {L"Vexo Logile", [&](HWND d) {
                                   // The success message names the written file, and the list now
                                   // shows GS-0001 as the current row.
                                   EXPECT_EQ(platform.messages.size(), ++shown);
                                   EXPECT_EQ(Cell(d, CurrentRow(d), 0), L"GS-0001");
                                   Click(d, IDCANCEL);
                               }}}));
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_NE(platform.messages[0].find("Ordner"), std::string::npos) << platform.messages[0];
    EXPECT_NE(platform.messages[1].find("GS-0001.xml"), std::string::npos) << platform.messages[1];
    std::string xml = files::ReadAll(out.path() + "\\GS-0001.xml").value_or("");
    // The CII credit note carries type code 381.
    EXPECT_NE(xml.find("<ram:TypeCode>381</ram:TypeCode>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Gutschrift zur Rechnung RE-0002: Leistung nicht erbracht"),
              std::string::npos);
    // The credit note cancels the invoice without any void entry.
    journal::CheckReport report = OpenNumberSource()->Check();
    EXPECT_EQ(report.voided, 0);
    EXPECT_TRUE(OpenNumberSource()->ReadVoidedNumbers().empty());
}

}  // namespace
}  // namespace vexo::forms
