// The add-in glue connected to fake Office hosts inside the test process: what each host gets
// from one connection, the command bar and ribbon, events, the re-arm and the teardown.
#include <gtest/gtest.h>
#include <ocidl.h>

#include <vector>

#include "addin_module.h"
#include "command_bar.h"
#include "counter.h"
#include "dispatch.h"
#include "fake_office.h"
#include "files.h"
#include "issue_log.h"
#include "message_boxes.h"
#include "pdf/hand_made.h"
#include "ribbon_xml.h"
#include "support/seller_settings.h"
#include "support/test_platform.h"
#include "test_addin.h"

namespace vexo::testing {
namespace {

using fake::FakeOffice;
using fake::HostCase;
using fake::kEveryHost;
using Kind = FakeOffice::Kind;
using office::kBarName;
namespace documented = fake::documented;
using fake::Variant;

// Ribbon id that ClickInsert, ClickRibbon and RibbonEnabled use for the insert command on hosts
// that show a ribbon; classic bar hosts reach the same command through bar control 1 instead.
constexpr const char* kInsertButton = "adxRibbonButtonCEE2D128D81940E9B970ABAB598A8918";
// Ribbon id of the save command, used only when the host has a ribbon; bar hosts click control 0
// for the same action.
constexpr const char* kSaveButton = "adxRibbonButton8C5B153EB84E4FAEBFBB83923A01C3FA";

// The pixels of a picture's bitmap as 0x00RRGGBB, top row first.
std::vector<DWORD> Pixels(const office::Variant& picture, int& width) {
    // Anything that is not an IPicture, or whose handle cannot be read, yields an empty vector and
    // leaves `width` as the caller set it, so the size assertions that follow fail rather than
    // crash.
    auto typed = picture.ToObject().As<IPicture>(IID_IPicture);
    OLE_HANDLE handle = 0;
    if (!typed || FAILED(typed->get_Handle(&handle))) return {};
    // OLE_HANDLE is a 32-bit value; widening it through UINT_PTR turns it back into the HBITMAP
    // the picture holds.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
    BITMAP info{};
    // Only the dimensions are taken from this BITMAP; the pixels themselves are read below through
    // GetDIBits in a fixed format.
    GetObjectW(bitmap, sizeof info, &info);
    width = info.bmWidth;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for a top-down bitmap, which is what makes row 0 of the result the
    // top row.
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    // With 32 bits per pixel and biCompression left at zero (BI_RGB), each pixel lands as one
    // little-endian DWORD, blue in the low byte; the high byte carries alpha where the bitmap has
    // one, which the ribbon test reads.
    format.bmiHeader.biBitCount = 32;
    // Width is cast to size_t before multiplying, so the product is computed in size_t; the buffer
    // holds exactly one DWORD per pixel.
    std::vector<DWORD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    // GetDIBits needs a device context for the conversion; the screen DC serves and is released
    // straight after.
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, info.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return pixels;
}

// Only a VT_BOOL that is not VARIANT_FALSE counts as true; an empty or differently typed variant,
// such as a property never written, reads as false.
bool Bool(const office::Variant& v) {
    return V_VT(v.Get()) == VT_BOOL && V_BOOL(v.Get()) != VARIANT_FALSE;
}

// Fixture shared by every test in this file; each test gets fresh members, so files, message boxes
// and the add-in's state start anew.
class AddinConnectionTest : public ::testing::Test {
protected:
    // Declared first, so the apartment is constructed before the other members and destroyed after
    // them; the COM objects they hold are released while it still exists.
    fake::ComApartment apartment;
    TestPlatform platform;
    fake::MessageBoxes boxes;
    // A single add-in object per test; several tests connect and disconnect it repeatedly to check
    // that reconnection works on the same instance.
    TestAddin addin;

    // One insert through whatever surface the host shows.
    void ClickInsert(FakeOffice& office) {
        // Ribbon hosts go through the ribbon id; classic hosts click bar control 1, the insert
        // button.
        if (office.has_ribbon())
            office.ClickRibbon(kInsertButton);
        else
            office.Click(kBarName, 1);
    }
    // Same choice for saving: ribbon id, or bar control 0, which is the "Speichern unter..."
    // button.
    void ClickSave(FakeOffice& office) {
        if (office.has_ribbon())
            office.ClickRibbon(kSaveButton);
        else
            office.Click(kBarName, 0);
    }
};

// Runs each TEST_P once per HostCase from kEveryHost.
class EachHost : public AddinConnectionTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(EachHost, InsertsNumberLogsItAndSavesUnderIt) {
    const HostCase& c = GetParam();
    FakeOffice office(c.kind, c.version);
    TempFolder folder;
    // InfoPath needs vexo.ini to name the namespace and XPath of the node that takes the number;
    // the form is opened from a temp folder so it has a real path.
    if (c.kind == Kind::InfoPath) {
        platform.WriteDataFile(
            "vexo.ini",
            "[InfoPath]\r\nxNameSpace=xmlns:my='urn:vexo'\r\nxPath=/my:Rechnung/my:Nummer\r\n");
        office.OpenForm("<my:Rechnung xmlns:my='urn:vexo'><my:Nummer/></my:Rechnung>",
                        folder.path() + "\\Formular1.xml", false);
    } else {
        office.Open("Mappe1");
    }
    // Read before connecting, so `number` is exactly the value the click must draw and place.
    std::string number = ReadNextNumber();
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);

    ClickInsert(office);

    // Each host keeps the number in a different place: Excel's active cell, Word's text,
    // InfoPath's form XML.
    switch (c.kind) {
        case Kind::Excel: EXPECT_EQ(office.active().cell, number); break;
        case Kind::Word: EXPECT_EQ(office.active().text, number); break;
        case Kind::InfoPath:
            EXPECT_NE(office.FormXml(0).find("<my:Nummer>" + number + "</my:Nummer>"),
                      std::string::npos);
            break;
    }
    // Exactly one issue is logged, carrying the number and the host's application name.
    auto log = ReadIssueLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].number, number);
    EXPECT_EQ(log[0].application, c.application);
    // The counter has advanced, so the same number is not drawn twice.
    EXPECT_NE(ReadNextNumber(), number);
    EXPECT_TRUE(boxes.shown().empty());
    // Document property and save dialog apply only to Excel and Word; InfoPath forms are saved
    // through the overwrite and folder paths tested further down.
    if (c.kind != Kind::InfoPath) {
        EXPECT_EQ(office.active().properties["VexoCounter"].value, number);
        EXPECT_EQ(office.active().properties["VexoCounter"].type, 4);
        // The fake records whether the last property was added without a link source; the add-in
        // must have left that argument out.
        EXPECT_TRUE(office.active().last_add_omitted_link_source);
        ClickSave(office);
        // Saving opens the host's own save-as dialog exactly once, with the just-inserted number
        // preset as the file name.
        ASSERT_EQ(office.dialogs_shown.size(), 1u);
        EXPECT_EQ(office.dialogs_shown[0].id, c.kind == Kind::Excel
                                                  ? documented::xlDialogSaveAs
                                                  : documented::wdDialogFileSaveAs);
        EXPECT_EQ(office.dialogs_shown[0].name, number);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, EachHost, ::testing::ValuesIn(kEveryHost));

TEST_F(AddinConnectionTest, CommandBarCarriesEverySettingAndIsReusedOnTheNextStart) {
    FakeOffice office(Kind::Word, "11.0");
    office.Open("Dokument1");
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    // Word 11.0 shows the classic bar, so no ribbon XML was handed to it.
    EXPECT_TRUE(office.ribbon_xml().empty());

    auto bar = office.Bar(kBarName);
    ASSERT_TRUE(bar);
    EXPECT_EQ(office::Variant(bar->Stored(L"Protection")).ToInt("Protection"),
              documented::msoBarNoCustomize);
    EXPECT_TRUE(Bool(bar->Stored(L"Visible")));
    auto controls = office.Controls(kBarName);
    // Nine controls; the style table below covers the first seven only, and the same seven are
    // compared field by field with office::kBarButtons.
    ASSERT_EQ(controls.size(), 9u);
    const long kStyles[] = {documented::msoButtonAutomatic, documented::msoButtonIconAndCaption,
                            documented::msoButtonIcon,      documented::msoButtonAutomatic,
                            documented::msoButtonAutomatic, documented::msoButtonIcon,
                            documented::msoButtonAutomatic};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(controls[i]->Stored(L"Style").ToInt("Style"), kStyles[i]);
    for (int i = 0; i < 7; ++i) {
        const office::BarButtonSpec& spec = office::kBarButtons[i];
        auto& c = controls[i];
        EXPECT_EQ(c->Stored(L"Caption").ToText("Caption"), office::Narrow(spec.caption));
        EXPECT_EQ(c->Stored(L"Tag").ToText("Tag"), office::Narrow(spec.tag));
        EXPECT_EQ(c->Stored(L"Style").ToInt("Style"), spec.style);
        EXPECT_EQ(c->Stored(L"TooltipText").ToText("Tip"), office::Narrow(spec.tooltip));
        EXPECT_EQ(c->Stored(L"DescriptionText").ToText("D"), office::Narrow(spec.description));
        EXPECT_EQ(Bool(c->Stored(L"BeginGroup")), spec.begin_group);
        EXPECT_EQ(Bool(c->Stored(L"Visible")), i != 4) << i;  // "InfoPath..." only in InfoPath
        EXPECT_EQ(c->Stored(L"Picture").Type(), VT_DISPATCH);
        EXPECT_EQ(c->Stored(L"Mask").Type(), VT_DISPATCH);
    }
    // Runs over all nine controls, so the e-invoice buttons' icons are checked as well.
    for (auto& c : controls) {  // the mask is white exactly where the picture is magenta
        int width = 0, mask_width = 0;
        auto picture = Pixels(c->Stored(L"Picture"), width);
        auto mask = Pixels(c->Stored(L"Mask"), mask_width);
        ASSERT_EQ(width, 16);
        ASSERT_EQ(mask_width, 16);
        ASSERT_EQ(picture.size(), mask.size());
        int transparent = 0;
        for (size_t i = 0; i < picture.size(); ++i) {
            // Only the low 24 bits are compared; 0xFF00FF is magenta, whatever the high byte
            // holds.
            bool magenta = (picture[i] & 0xFFFFFF) == 0xFF00FF;
            transparent += magenta;
            EXPECT_EQ(mask[i] & 0xFFFFFF, magenta ? 0xFFFFFFu : 0u) << i;
        }
        // At least one magenta pixel and fewer than 256, so the mask is neither wholly black nor
        // wholly white for a 16-wide icon.
        EXPECT_GT(transparent, 0);
        EXPECT_LT(transparent, 256);
    }
    // Literal German texts are checked as well, so a change to the spec table that alters what
    // users see is caught here.
    EXPECT_EQ(controls[0]->Stored(L"Caption").ToText(""), "Speichern unter...");
    EXPECT_EQ(controls[1]->Stored(L"TooltipText").ToText(""), "Nächste Rechnungsnummer einfügen");
    // One click sink per control, nine in all; disconnecting must remove every one of them.
    EXPECT_EQ(office.ClickSinks(kBarName), 9);

    ASSERT_EQ(office.DisconnectAddin(), S_OK);
    EXPECT_EQ(office.ClickSinks(kBarName), 0);
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    // Reconnecting finds the existing bar, so the count of bars ever added stays at 1 and only one
    // bar bears the name.
    EXPECT_EQ(office.BarsAdded(), 1);
    EXPECT_EQ(office.BarCount(kBarName), 1);
    EXPECT_EQ(office.Controls(kBarName).size(), 9u);
    EXPECT_EQ(office.ClickSinks(kBarName), 9);
    // A click through the reused bar and its re-attached sinks still inserts the next number.
    std::string number = ReadNextNumber();
    office.Click(kBarName, 1);
    EXPECT_EQ(office.active().text, number);
}

TEST_F(AddinConnectionTest, InfoPathShowsItsSettingsButtonAndTheBarFromVersion12On) {
    // InfoPath 12.0 still gets the classic bar, without any document being open.
    FakeOffice office(Kind::InfoPath, "12.0");
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    auto controls = office.Controls(kBarName);
    ASSERT_EQ(controls.size(), 9u);
    // Control 4 is shown only in InfoPath; controls 6 to 8 are hidden there.
    EXPECT_TRUE(Bool(controls[4]->Stored(L"Visible")));
    EXPECT_FALSE(Bool(controls[6]->Stored(L"Visible")));  // "E-Rechnung...": Excel and Word
    EXPECT_FALSE(Bool(controls[7]->Stored(L"Visible")));  // "E-Rechnung (PDF)...": the same
    EXPECT_FALSE(Bool(controls[8]->Stored(L"Visible")));  // "E-Rechnung öffnen...": the same
    EXPECT_EQ(office.ApplicationSinks(), 0);
}

TEST_F(AddinConnectionTest, DisconnectionLeavesNothingBehind) {
    for (Kind kind : {Kind::Excel, Kind::Word}) {
        FakeOffice office(kind, "11.0");
        office.Open("Doc");
        // Reference count before connecting; after disconnecting it must be back to exactly this
        // value, so no reference leaks.
        ULONG refs = addin.refs();
        ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
        EXPECT_EQ(office.ApplicationSinks(), 1);
        // The host's add-in object is the add-in itself, compared as IDispatch.
        EXPECT_EQ(office.AddinObject().Get(), static_cast<IDispatch*>(&addin));
        EXPECT_TRUE(addin.connection().connected());
        // An insert disables the button and starts the re-arm timer, so disconnecting must also
        // stop a running timer.
        office.Click(kBarName, 1);  // leaves the re-arm timer running

        ASSERT_EQ(office.DisconnectAddin(), S_OK);
        EXPECT_FALSE(addin.connection().connected());
        EXPECT_EQ(office.ApplicationSinks(), 0);
        EXPECT_EQ(office.ClickSinks(kBarName), 0);
        // The add-in object handed to the host is cleared again on disconnect.
        EXPECT_FALSE(office.AddinObject());
        EXPECT_EQ(addin.refs(), refs);
        // 600 ms is longer than the 500 ms guard, so a timer left running would have fired during
        // this pump.
        fake::PumpMessages(600);  // a stopped timer calls nobody
        EXPECT_EQ(office.BarCount(kBarName), 1);
    }
}

TEST_F(AddinConnectionTest, UserUnloadingTheAddinRemovesTheBar) {
    FakeOffice office(Kind::Excel, "11.0");
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    // ext_dm_UserClosed is the mode in which the bar is deleted.
    ASSERT_EQ(office.DisconnectAddin(documented::ext_dm_UserClosed), S_OK);
    EXPECT_EQ(office.BarCount(kBarName), 0);
}

TEST_F(AddinConnectionTest, InsertIsGuardedUntilTheTimerReArmsIt) {
    FakeOffice office(Kind::Word, "11.0");
    office.Open("Dokument1");
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    auto insert = office.Controls(kBarName)[1];
    // Drawn by the first click; the second, guarded click must draw nothing.
    std::string first = ReadNextNumber();

    office.Click(kBarName, 1);
    // The insert button is disabled immediately after a click.
    EXPECT_FALSE(Bool(insert->Stored(L"Enabled")));
    office.Click(kBarName, 1);  // within 500 ms: nothing
    EXPECT_EQ(office.active().text, first);

    // 700 ms lets the re-arm timer fire and enable the button again.
    fake::PumpMessages(700);
    EXPECT_TRUE(Bool(insert->Stored(L"Enabled")));
    std::string second = ReadNextNumber();
    office.Click(kBarName, 1);
    // Word's fake appends inserted text, so two inserts leave both numbers one after the other,
    // and the log holds exactly two issues.
    EXPECT_EQ(office.active().text, first + second);
    EXPECT_EQ(ReadIssueLog().size(), 2u);
}

TEST_F(AddinConnectionTest, HostEventsSwitchSaveAndInsertOnTheBar) {
    struct EventCase {
        Kind kind;
        DISPID close, open;
    };
    // Each host's before-close event disables the bar's save and insert buttons; a selection
    // change enables them again.
    for (const EventCase& c : {EventCase{Kind::Word, documented::dispid::kWordDocumentBeforeClose,
                                         documented::dispid::kWordWindowSelectionChange},
                               EventCase{Kind::Excel, documented::dispid::kExcelWorkbookBeforeClose,
                                         documented::dispid::kExcelSheetSelectionChange}}) {
        FakeOffice office(c.kind, "11.0");
        office.Open("Doc");
        ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
        auto controls = office.Controls(kBarName);
        // Write count before the events, to prove that a repeated event with no change of state
        // writes nothing.
        int writes = controls[0]->Writes(L"Enabled");

        office.FireApplicationEvent(c.close);
        EXPECT_FALSE(Bool(controls[0]->Stored(L"Enabled")));
        EXPECT_FALSE(Bool(controls[1]->Stored(L"Enabled")));
        office.FireApplicationEvent(c.close);  // no change, nothing written
        // Two close events, yet only one write, because the second finds the buttons already
        // disabled.
        EXPECT_EQ(controls[0]->Writes(L"Enabled"), writes + 1);

        office.FireApplicationEvent(c.open);
        EXPECT_TRUE(Bool(controls[0]->Stored(L"Enabled")));
        EXPECT_TRUE(Bool(controls[1]->Stored(L"Enabled")));
        ASSERT_EQ(office.DisconnectAddin(), S_OK);
    }
}

// A new workbook or document of the writing template, as Office makes it: the template's
// property and the seller's empty places arrive with the event, and the seller settings fill
// them through Office's own members (Excel: as text; Word: every control of the tag).
TEST_F(AddinConnectionTest, NewDocumentOfTheWritingTemplateGetsTheSeller) {
    // Seller values come from vexo.ini; BT-38 has a leading zero that must survive into Excel.
    platform.WriteDataFile("vexo.ini",
                           "[Rechnungssteller]\r\nBT-27=Muster Beratung GmbH\r\nBT-38=01067\r\n");
    {
        FakeOffice office(Kind::Excel, "16.0");
        auto& book = office.Open("Vexo-Rechnung1");
        // The template property marks this as a document made from the writing template; the event
        // handler relies on it.
        book.properties["VexoVorlage"] = {"Rechnung"};
        // BT_27 and Verkaeufer_Name both point at row 60, column 1, that is A60; BT_38 points at
        // A62.
        book.names = {{"BT_27", "Rechnung", 60, 1},
                      {"Verkaeufer_Name", "Rechnung", 60, 1},
                      {"BT_38", "Rechnung", 62, 1}};
        ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
        office.FireApplicationEvent(documented::dispid::kExcelNewWorkbook);
        EXPECT_EQ(book.cells["Rechnung!A60"].text, "Muster Beratung GmbH");
        EXPECT_EQ(book.cells["Rechnung!A62"].text, "01067");
        // The text format "@" is what keeps "01067" from becoming the number 1067.
        EXPECT_EQ(book.number_formats["Rechnung!A62"], "@");
        ASSERT_EQ(office.DisconnectAddin(), S_OK);
    }
    {
        FakeOffice office(Kind::Word, "16.0");
        auto& doc = office.Open("Vexo-Rechnung1");
        doc.properties["VexoVorlage"] = {"Rechnung"};
        // Two controls share the tag Verkaeufer_Name, and both must be filled.
        doc.controls = {
            {"Verkaeufer_Name", "", true}, {"BT_38", "", true}, {"Verkaeufer_Name", "", true}};
        ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
        office.FireApplicationEvent(documented::dispid::kWordNewDocument);
        EXPECT_EQ(doc.controls[0].text, "Muster Beratung GmbH");
        EXPECT_EQ(doc.controls[1].text, "01067");
        EXPECT_EQ(doc.controls[2].text, "Muster Beratung GmbH");
        ASSERT_EQ(office.DisconnectAddin(), S_OK);
    }
    // Neither host shows any message box.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(AddinConnectionTest, RibbonServesStatesAndInvalidatesOnlyTheChangedButton) {
    FakeOffice office(Kind::Excel, "12.0");
    office.Open("Mappe1");
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    // Excel 12.0 has a ribbon, so no classic bar is created.
    EXPECT_FALSE(office.Bar(kBarName));
    EXPECT_TRUE(office.RibbonEnabled(kInsertButton));
    EXPECT_TRUE(office.RibbonEnabled(kSaveButton));
    // Each ribbon image must have both fully clear (alpha 0) and fully solid (alpha 0xFF) pixels;
    // large buttons are 32 wide, others 16.
    for (const auto& button : office::kRibbonButtons) {
        int width = 0;
        auto pixels = Pixels(office::Variant::Object(office.RibbonImage(button.id).Get()), width);
        EXPECT_EQ(width, button.large ? 32 : 16) << button.id;
        int clear = 0, solid = 0;
        for (DWORD p : pixels) clear += (p >> 24) == 0, solid += (p >> 24) == 0xFF;
        EXPECT_GT(clear, 0) << button.id;
        EXPECT_GT(solid, 0) << button.id;
    }

    office.ClickRibbon(kInsertButton);
    // A click invalidates the insert button alone, not the whole ribbon.
    EXPECT_EQ(office.invalidated, std::vector<std::wstring>{office::Wide(kInsertButton)});
    EXPECT_FALSE(office.RibbonEnabled(kInsertButton));
    fake::PumpMessages(700);
    // The timer's re-arm invalidates it a second time, and the button reports enabled again.
    EXPECT_EQ(office.invalidated.size(), 2u);
    EXPECT_TRUE(office.RibbonEnabled(kInsertButton));

    office.invalidated.clear();
    // Closing the workbook invalidates four ids in this order: save, insert and the two e-invoice
    // buttons.
    office.FireApplicationEvent(documented::dispid::kExcelWorkbookBeforeClose);
    EXPECT_EQ(office.invalidated,
              (std::vector<std::wstring>{office::Wide(kSaveButton), office::Wide(kInsertButton),
                                         L"vexoERechnung", L"vexoERechnungPdf"}));
    EXPECT_FALSE(office.RibbonEnabled(kSaveButton));
}

TEST_F(AddinConnectionTest, RibbonXmlOnlyForWorkbookAndDocumentRibbons) {
    office::Bstr xml;
    for (const wchar_t* id : {L"Microsoft.Excel.Workbook", L"Microsoft.Word.Document"}) {
        // Only the Excel workbook and Word document ribbons receive the add-in's XML.
        ASSERT_EQ(addin.connection().GetCustomUI(office::Bstr(id).Get(), xml.Put()), S_OK);
        EXPECT_EQ(xml.Narrow(), office::RibbonXml());
    }
    // Any other ribbon id, the empty one included, still returns S_OK but with a null string.
    for (const wchar_t* id : {L"Microsoft.Outlook.Mail.Read", L""}) {
        ASSERT_EQ(addin.connection().GetCustomUI(office::Bstr(id).Get(), xml.Put()), S_OK);
        EXPECT_EQ(xml.Get(), nullptr);
    }
}

TEST_F(AddinConnectionTest, ObjectOfAScriptCreatesNoModule) {
    // The object has never been connected, as when a script creates it directly.
    EXPECT_FALSE(addin.connection().connected());
    DISPID id;
    // The callback name is looked up here in lower case; it answers false without building a
    // module.
    ASSERT_EQ(addin.connection().GetIdOfName(L"getribbonenabled", &id), S_OK);
    office::Variant result;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(addin.connection().Invoke(id, DISPATCH_METHOD, &none, result.Get(), nullptr, nullptr),
              S_OK);
    EXPECT_FALSE(Bool(result));
    // Names outside the published members are unknown to the dispatch interface.
    EXPECT_EQ(addin.connection().GetIdOfName(L"ReadCounter", &id), DISP_E_UNKNOWNNAME);
}

TEST_F(AddinConnectionTest, FailureReachesTheErrorBoxNotTheHost) {
    FakeOffice office(Kind::Excel, "11.0");
    office.Open("Mappe1");
    // Without an active cell the insert cannot place its number.
    office.active().has_active_cell = false;  // a chart sheet is active
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    std::string number = ReadNextNumber();

    office.Click(kBarName, 1);

    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Vexo Add-In");
    // The host sees no error: the failure appears in the add-in's error box, with its text wrapped
    // by FormatAddInError.
    EXPECT_EQ(shown[0].text, FormatAddInError("Es gibt keine aktive Zelle. Bitte wählen Sie eine "
                                              "Zelle in einem Arbeitsblatt."));
    // Failing before placing draws no number and logs nothing.
    EXPECT_EQ(ReadNextNumber(), number);
    EXPECT_TRUE(ReadIssueLog().empty());
}

// The start-up stops at the version and reports it; the add-in stays connected and its
// commands work.
TEST_F(AddinConnectionTest, UnreadableVersionIsReportedAndTheAddinStaysConnected) {
    for (Kind kind : {Kind::Word, Kind::InfoPath}) {
        FakeOffice office(kind, "11.0");
        office.version_fails = true;
        office.Open("Dokument1");
        // Leftovers of an earlier start; after connecting, HostKind names this host while
        // HostVersion keeps "10.0", since start-up stopped at the version.
        HostKind = ohaExcel;
        HostVersion = "10.0";  // of an earlier start in this process
        size_t before = boxes.shown().size();

        ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
        EXPECT_TRUE(addin.connection().connected());
        auto shown = boxes.shown();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().caption, "Vexo Add-In");
        EXPECT_EQ(shown.back().text, FormatAddInError(FakeOffice::kVersionError));
        EXPECT_EQ(HostKind, kind == Kind::Word ? ohaWord : ohaInfoPath);
        EXPECT_EQ(HostVersion, "10.0");

        // The classic bar, with "InfoPath..." still hidden: start-up ended before it.
        auto controls = office.Controls(kBarName);
        ASSERT_EQ(controls.size(), 9u);
        // The bar exists, but control 4 stays hidden because start-up ended before it was set
        // visible.
        EXPECT_FALSE(Bool(controls[4]->Stored(L"Visible")));
        if (kind == Kind::Word) {
            // Save still works in Word; with no number in the document the dialog proposes
            // "Rechnung", and the event sink is attached.
            office.Click(kBarName, 0);
            ASSERT_EQ(office.dialogs_shown.size(), 1u);
            EXPECT_EQ(office.dialogs_shown[0].name, "Rechnung");
            EXPECT_EQ(office.ApplicationSinks(), 1);
        }
        ASSERT_EQ(office.DisconnectAddin(), S_OK);
    }
}

TEST_F(AddinConnectionTest, OverwriteQuestionDecidesTheInfoPathSave) {
    struct Case {
        int answer;
        bool saved;
    };
    // Only "Ja" saves; "Nein" and "Abbrechen" both leave the form unsaved.
    for (const Case& c : {Case{IDYES, true}, Case{IDNO, false}, Case{IDCANCEL, false}}) {
        TempFolder folder;
        platform.WriteDataFile(
            "vexo.ini", "[InfoPath]\r\nxNameSpace=xmlns:my='urn:vexo'\r\nxPath=/my:R/my:Nr\r\n");
        FakeOffice office(Kind::InfoPath, "12.0");
        // The form's node already holds RE-9, so the save target is RE-9.xml in the same folder.
        office.OpenForm("<my:R xmlns:my='urn:vexo'><my:Nr>RE-9</my:Nr></my:R>",
                        folder.path() + "\\Formular.xml", false);
        std::string target = folder.path() + "\\RE-9.xml";
        {
            // CREATE_NEW creates the target file beforehand, so the overwrite question must be
            // asked.
            HANDLE f = CreateFileW(office::Wide(target).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, 0, nullptr);
            ASSERT_NE(f, INVALID_HANDLE_VALUE);
            CloseHandle(f);
        }
        boxes.set_answer(c.answer);
        size_t before = boxes.shown().size();
        ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
        office.Click(kBarName, 0);

        auto shown = boxes.shown();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().caption, "Warnung");
        // The box offers exactly these three buttons.
        EXPECT_EQ(shown.back().buttons, (std::vector<std::string>{"&Ja", "&Nein", "Abbrechen"}));
        EXPECT_EQ(shown.back().text,
                  "Die Datei '" + target +
                      "' existiert bereits.\r\nSoll die Datei überschrieben werden?");
        EXPECT_EQ(office.forms[0].saved_as, c.saved ? target : "");
        ASSERT_EQ(office.DisconnectAddin(), S_OK);
    }
}

TEST_F(AddinConnectionTest, NewInfoPathFormAsksForTheFolder) {
    platform.WriteDataFile("vexo.ini",
                           "[InfoPath]\r\nxNameSpace=xmlns:my='urn:vexo'\r\nxPath=/my:R/my:Nr\r\n");
    FakeOffice office(Kind::InfoPath, "12.0");
    // A new form has no path (third argument true), so saving asks for a folder first; cancelling
    // saves nothing.
    office.OpenForm("<my:R xmlns:my='urn:vexo'><my:Nr>RE-9</my:Nr></my:R>", "", true);
    boxes.set_answer(IDCANCEL);
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    office.Click(kBarName, 0);

    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Ordner wählen");
    EXPECT_EQ(shown[0].text, "Speicherort für InfoPath XML-Formulare wählen");
    EXPECT_EQ(office.forms[0].saved_as, "");
}

// Office calls IDTExtensibility2 through its vtable; a host that used IDispatch (DISPIDs 1-5)
// and GetCustomUI (DISPID 1 of IRibbonExtensibility) reaches the same code.
TEST_F(AddinConnectionTest, AddinInterfacesAnswerThroughIDispatchWithOneIdentity) {
    FakeOffice office(Kind::Word, "12.0");
    office.Open("Dokument1");
    office::ComPtr<IUnknown> identity;
    // The add-in's IUnknown; both interfaces queried below must give this same pointer back.
    addin.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Put()));
    auto extensibility = identity.As<IDispatch>(documented::IID_IDTExtensibility2);
    auto ribbon = extensibility.As<IDispatch>(documented::IID_IRibbonExtensibility);
    ASSERT_TRUE(extensibility && ribbon);
    // Asking either interface for IUnknown yields the same pointer, as COM identity requires.
    EXPECT_EQ(ribbon.As<IUnknown>(IID_IUnknown).Get(), identity.Get());
    EXPECT_EQ(extensibility.As<IUnknown>(IID_IUnknown).Get(), identity.Get());

    struct Member {
        IDispatch* part;
        const wchar_t* name;
        DISPID id;
    };
    // DISPIDs 1 to 5 for the IDTExtensibility2 members and 1 for GetCustomUI, as the comment above
    // states.
    for (const Member& m :
         {Member{extensibility.Get(), L"OnConnection", documented::dispid::kOnConnection},
          Member{extensibility.Get(), L"OnDisconnection", documented::dispid::kOnDisconnection},
          Member{extensibility.Get(), L"OnAddInsUpdate", documented::dispid::kOnAddInsUpdate},
          Member{extensibility.Get(), L"OnStartupComplete", documented::dispid::kOnStartupComplete},
          Member{extensibility.Get(), L"OnBeginShutdown", documented::dispid::kOnBeginShutdown},
          Member{ribbon.Get(), L"GetCustomUI", documented::dispid::kGetCustomUI}})
        EXPECT_EQ(office::GetDispId(m.part, m.name), m.id) << office::Narrow(m.name);

    auto com_addin = fake::DispatchObject::New();
    com_addin->AcceptAnyProperty();
    // A zero-length SAFEARRAY passed by reference plays the custom argument of every call; it is
    // destroyed only after the last one.
    SAFEARRAY* custom = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    office::Variant custom_ref;
    V_VT(custom_ref.Get()) = VT_ARRAY | VT_VARIANT | VT_BYREF;
    V_ARRAYREF(custom_ref.Get()) = &custom;
    // Connects through IDispatch in startup mode, with the fake COM add-in object as the third
    // argument.
    office::Call(extensibility.Get(), L"OnConnection",
                 {office::Variant::Object(office.application()),
                  office::Variant::Int(documented::ext_cm_Startup),
                  office::Variant::Object(com_addin.Get()), custom_ref});
    EXPECT_TRUE(addin.connection().connected());
    // Connecting stores the add-in itself in the COM add-in object's Object property.
    EXPECT_EQ(com_addin->Stored(L"Object").ToObject().Get(), static_cast<IDispatch*>(&addin));
    std::string xml = office::Call(ribbon.Get(), L"GetCustomUI",
                                   {office::Variant::Text("Microsoft.Word.Document")})
                          .ToText("GetCustomUI");
    EXPECT_EQ(xml, office::RibbonXml());
    for (const wchar_t* name : {L"OnStartupComplete", L"OnAddInsUpdate", L"OnBeginShutdown"})
        office::Call(extensibility.Get(), name, {custom_ref});
    // Host-shutdown disconnection through IDispatch leaves the add-in disconnected with no
    // application sinks.
    office::Call(extensibility.Get(), L"OnDisconnection",
                 {office::Variant::Int(documented::ext_dm_HostShutdown), custom_ref});
    EXPECT_FALSE(addin.connection().connected());
    EXPECT_EQ(office.ApplicationSinks(), 0);
    SafeArrayDestroy(custom);
}

TEST_F(AddinConnectionTest, UnknownHostIsRefused) {
    auto app = fake::DispatchObject::New();
    // A host named neither Excel, Word nor InfoPath.
    app->Property(L"Name",
                  [](const fake::Args&) { return office::Variant::Text("Microsoft Visio"); });
    // Refused with E_FAIL; the add-in stays disconnected, and a box explains which hosts are
    // supported.
    EXPECT_EQ(addin.connection().OnConnection(app.Get(), documented::ext_cm_Startup, nullptr),
              E_FAIL);
    EXPECT_FALSE(addin.connection().connected());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("nur Excel, Word und InfoPath"), std::string::npos);
}

// --- "E-Rechnung" in the fake Excel and Word: the invoice read by member name, numbered and
// written beside the document.

struct EInvoiceHost {
    const char* name;
    Kind kind;
    const char* version;
};

class EInvoiceHostTest : public AddinConnectionTest,
                         public ::testing::WithParamInterface<EInvoiceHost> {};

// Excel gets cells reached through names; Word gets content controls when `controls` is set,
// otherwise bookmarks and a field.
void FillInvoice(fake::Document& d, Kind kind, bool controls) {
    const std::pair<const char*, const char*> kBuyer[] = {
        {"Kunde_Name", "Muster GmbH"},
        {"Kunde_Strasse", "Hauptstraße 1"},
        {"Kunde_PLZ", "01234"},
        {"Kunde_Ort", "Dresden"},
        {"Kunde_Land", "DE"},
        {"Leitweg_ID", "04011000-12345-34"},
        {"Kunde_EAdresse", "einkauf@muster.example"}};
    const std::vector<std::vector<std::string>> kLines = {
        {"Bezeichnung", "Menge", "Einheit", "Einzelpreis", "USt-Kategorie", "USt-Satz"},
        {"Beratung", "2", "HUR", "100", "S", "19"},
        {"Kabel", "3", "H87", "0.3", "S", "19"}};
    if (kind == Kind::Excel) {
        // Buyer values sit in column B, rows 4 to 10, one name per row.
        int row = 4;
        for (auto [name, value] : kBuyer) {
            d.cells["Rechnung!B" + std::to_string(row)] = {Variant::Text(value), value};
            d.names.push_back({name, "Rechnung", row++, 2});
        }
        d.names.push_back({"BT_1", "Rechnung", 2, 6});
        // A date serial number together with the text the cell displays.
        d.cells["Rechnung!F3"] = {fake::Number(46096), "15.03.2026"};
        d.names.push_back({"Rechnungsdatum", "Rechnung", 3, 6});
        // Header and two lines fill A20 to F22.
        for (size_t r = 0; r < kLines.size(); ++r)
            for (size_t c = 0; c < kLines[r].size(); ++c) {
                std::string ref =
                    "Rechnung!" + std::string(1, char('A' + c)) + std::to_string(20 + r);
                // Menge, Einzelpreis and USt-Satz are real numbers; every other cell is text.
                bool number = r > 0 && (c == 1 || c == 3 || c == 5);
                // The rate is divided by 100: "19" is stored as 0.19 and shown as "19%", as Excel
                // would show a percent cell.
                double value = number ? std::stod(kLines[r][c]) / (c == 5 ? 100 : 1) : 0;
                d.cells[ref] = {number ? fake::Number(value) : Variant::Text(kLines[r][c]),
                                c == 5 && r > 0 ? kLines[r][c] + "%" : kLines[r][c]};
            }
        // The range of positions starts at A20, the header row.
        d.names.push_back({"Positionen", "Rechnung", 20, 1, 6, 6});
        return;
    }
    for (auto [name, value] : kBuyer) {
        if (controls)
            d.controls.push_back({name, value});
        else
            d.bookmarks[name] = value;
    }
    // BT_1 is where the number goes, either an empty control or an empty field.
    if (controls)
        d.controls.push_back({"BT_1", "", true});
    else
        d.fields.push_back({"BT_1", true, ""});
    d.bookmarks["Rechnungsdatum"] = "15.03.2026";
    d.bookmarks["BG_25"] = "";
    // The positions table is placed at the BG_25 bookmark, header row first.
    d.tables["BG_25"] = kLines;
}

// The counter at 7 and the seller settings an invoice needs beside the document's terms.
std::string SellerIni() {
    // The counter starts at 7, followed by the seller settings an invoice needs.
    return "[Zaehler]\r\nCounter=7\r\n" + SellerSettingsIni();
}

TEST_P(EInvoiceHostTest, AFilledDocumentBecomesItsEInvoiceBesideIt) {
    const EInvoiceHost& c = GetParam();
    platform.WriteDataFile("vexo.ini", SellerIni());
    std::string folder = platform.app_data + "\\Rechnungen";
    CreateDirectoryW(office::Wide(folder).c_str(), nullptr);
    FakeOffice office(c.kind, c.version);
    fake::Document& d = office.Open("Rechnung1");
    d.path = folder;
    // Only Word 12.0 uses content controls; Word 11.0 gets bookmarks and a field.
    FillInvoice(d, c.kind, std::string(c.version) == "12.0");
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    std::string number = ReadNextNumber();

    // Ribbon hosts click the e-invoice id, classic hosts bar control 6.
    if (office.has_ribbon())
        office.ClickRibbon("vexoERechnung");
    else
        office.Click(kBarName, 6);

    EXPECT_TRUE(boxes.shown().empty());  // no error box
    // The success message reaches the platform's message list, not the error boxes.
    ASSERT_EQ(platform.messages.size(), 1u);
    std::string path = folder + "\\" + number + ".xml";
    EXPECT_EQ(platform.messages[0], "Die E-Rechnung ist gespeichert:\r\n" + path);
    std::string xml;
    ASSERT_EQ(files::ReadAll(path, xml), files::ReadResult::Read);
    EXPECT_NE(xml.find("<ram:ID>" + number + "</ram:ID>"), std::string::npos);
    // 2 × 100 plus 3 × 0.3 is a net of 200.90; 19 % of that is 38.171, which rounds to 38.17, and
    // the sum gives 239.07.
    EXPECT_NE(xml.find("<ram:GrandTotalAmount>239.07</ram:GrandTotalAmount>"), std::string::npos);
    EXPECT_EQ(d.properties["VexoCounter"].value, number);
    if (c.kind == Kind::Excel) {
        // In Excel the number also lands in BT_1's cell F2.
        EXPECT_EQ(d.cells["Rechnung!F2"].text, number);
    }
}

// "E-Rechnung (PDF)": the host's own ExportAsFixedFormat, called by name with Office's named
// arguments; Excel's export without the PDF/A policy is refused before a number is drawn.
TEST_P(EInvoiceHostTest, TheHybridComesFromTheHostsOwnExport) {
    const EInvoiceHost& c = GetParam();
    platform.WriteDataFile("vexo.ini", SellerIni());
    std::string folder = platform.app_data + "\\Rechnungen";
    CreateDirectoryW(office::Wide(folder).c_str(), nullptr);
    FakeOffice office(c.kind, c.version);
    // pdf_a is the PDF/A export, plain_pdf the export without it; the fake's policy flag decides
    // which one the export returns.
    office.pdf_a = testing::HandMadePdf({});
    testing::HandMade plain;
    plain.pdfa = false;
    office.plain_pdf = testing::HandMadePdf(plain);
    fake::Document& d = office.Open("Rechnung1");
    d.path = folder;
    FillInvoice(d, c.kind, std::string(c.version) == "12.0");
    ASSERT_EQ(office.ConnectAddin(&addin), S_OK);
    std::string number = ReadNextNumber();
    auto click = [&] {
        if (office.has_ribbon())
            office.ClickRibbon("vexoERechnungPdf");
        else
            office.Click(kBarName, 7);
    };

    // Excel without the PDF/A policy: the plain export is refused with a message naming
    // UseISO19005-1, no number is drawn, and no XML is written.
    if (c.kind == Kind::Excel) {
        click();
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_NE(platform.messages[0].find("UseISO19005-1"), std::string::npos)
            << platform.messages[0];
        EXPECT_EQ(ReadNextNumber(), number);  // nothing drawn
        // The export did run once before being refused, which is why the counter still matches
        // `number`.
        EXPECT_EQ(office.exports, 1);
        EXPECT_FALSE(files::Exists(folder + "\\" + number + ".xml"));
        platform.messages.clear();
        // With the policy on, the next click gets the PDF/A export.
        office.pdfa_policy = true;
    }
    click();
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_EQ(platform.messages.size(), 1u);
    const std::string pdf_path = folder + "\\" + number + ".pdf";
    EXPECT_EQ(platform.messages[0], "Die E-Rechnung ist als PDF/A-3 gespeichert:\r\n" + pdf_path +
                                        "\r\n" + folder + "\\" + number + ".xml");
    std::string pdf;
    ASSERT_EQ(files::ReadAll(pdf_path, pdf), files::ReadResult::Read);
    // The saved PDF starts with the host's export bytes and carries the embedded xrechnung.xml.
    EXPECT_EQ(pdf.compare(0, office.pdf_a.size(), office.pdf_a), 0);  // the export, updated
    EXPECT_NE(pdf.find("xrechnung.xml"), std::string::npos);
    EXPECT_EQ(d.properties["VexoCounter"].value, number);
}

// Excel 2007 and Word 2003 and 2007; the lambda turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Hosts, EInvoiceHostTest,
                         ::testing::Values(EInvoiceHost{"Excel2007", Kind::Excel, "12.0"},
                                           EInvoiceHost{"Word2003", Kind::Word, "11.0"},
                                           EInvoiceHost{"Word2007", Kind::Word, "12.0"}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vexo::testing
