// The host operations by member name against fake Office objects: arguments as Office wants
// them, and failures as German errors with the host's own description.
#include <gtest/gtest.h>

#include "dispatch.h"
#include "dispatch_office_host.h"
#include "fake_office.h"
#include "invoice_reader.h"

namespace vexo::testing {
namespace {

using fake::FakeOffice;
using office::DispatchOfficeHost;

class DispatchOfficeHostTest : public ::testing::Test {
protected:
    fake::ComApartment apartment;
};

TEST_F(DispatchOfficeHostTest, WordFormFieldsByIndexAndByName) {
    FakeOffice office(FakeOffice::Kind::Word, "11.0");
    office.Open("Formular");
    office.active().protection = 2;
    office.active().fields = {{"Kunde", true, ""}, {"Vexo", true, ""}, {"Haken", false, ""}};
    DispatchOfficeHost host(office.application(), ohaWord);

    EXPECT_EQ(host.DocumentCount(), 1);
    EXPECT_EQ(host.ProtectionType(), 2);
    EXPECT_EQ(host.FormFieldCount(), 3);
    EXPECT_EQ(host.FormFieldName(2), "Vexo");
    EXPECT_TRUE(host.FormFieldIsTextInput("Vexo"));
    EXPECT_FALSE(host.FormFieldIsTextInput("Haken"));
    host.SetFormFieldResult("Vexo", "RE-0017");
    EXPECT_EQ(office.active().fields[1].result, "RE-0017");
    host.TypeText("Zeile ä");
    EXPECT_EQ(office.active().text, "Zeile ä");
}

TEST_F(DispatchOfficeHostTest, HostDescriptionBecomesTheMessage) {
    FakeOffice office(FakeOffice::Kind::Word, "11.0");
    DispatchOfficeHost host(office.application(), ohaWord);
    try {
        host.ProtectionType();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "Dieser Befehl ist nicht verfügbar, weil kein Dokument geöffnet ist.");
    }
}

TEST_F(DispatchOfficeHostTest, DocumentPropertiesAddWithMissingLinkSourceAndOverwrite) {
    FakeOffice office(FakeOffice::Kind::Excel, "11.0");
    office.Open("Mappe1");
    DispatchOfficeHost host(office.application(), ohaExcel);
    auto properties = host.ActiveDocumentProperties();
    ASSERT_TRUE(properties);
    properties->Add("VexoCounter", "0001");
    EXPECT_TRUE(office.active().last_add_omitted_link_source);
    EXPECT_THROW(properties->Add("VexoCounter", "0002"), Error);
    properties->SetValue("VexoCounter", "0002");
    EXPECT_EQ(properties->Value("VexoCounter"), "0002");
    EXPECT_THROW(properties->Value("Fehlt"), Error);

    office.hidden_workbooks_only = true;
    EXPECT_EQ(host.ActiveDocumentProperties(), nullptr);
}

TEST_F(DispatchOfficeHostTest, MissingObjectsFailWithAClearMessage) {
    FakeOffice office(FakeOffice::Kind::Excel, "11.0");
    office.Open("Mappe1");
    office.active().has_active_cell = false;
    DispatchOfficeHost host(office.application(), ohaExcel);
    EXPECT_THROW(
        {
            try {
                host.SetActiveCellFormula("1");
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find("keine aktive Zelle"), std::string::npos);
                throw;
            }
        },
        Error);
}

TEST_F(DispatchOfficeHostTest, InfoPathDomByNamespaceAndPath) {
    FakeOffice office(FakeOffice::Kind::InfoPath, "12.0");
    office.OpenForm(
        "<my:myFields xmlns:my='http://schemas.microsoft.com/office/infopath/2003/myXSD/"
        "2006-09-06T23:17:34'><my:Nr>alt</my:Nr></my:myFields>",
        "C:\\Formulare\\a.xml", false);
    DispatchOfficeHost host(office.application(), ohaInfoPath);
    EXPECT_EQ(host.FormCount(), 1);
    host.SetSelectionNamespaces(
        "xmlns:my='http://schemas.microsoft.com/office/infopath/2003/myXSD/2006-09-06T23:17:34'");
    EXPECT_EQ(host.NodeText("/my:myFields/my:Nr"), "alt");
    host.SetNodeText("/my:myFields/my:Nr", "RE-0017");
    EXPECT_EQ(host.NodeText("//my:Nr"), "RE-0017");
    EXPECT_EQ(host.FormUri(), "C:\\Formulare\\a.xml");
    EXPECT_FALSE(host.FormIsNew());
    try {
        host.NodeText("/my:myFields/my:Fehlt");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(),
                     "Der Pfad \"/my:myFields/my:Fehlt\" bezeichnet kein Element des "
                     "Formulars.");
    }
}

TEST_F(DispatchOfficeHostTest, SaveDialogsReceiveTheName) {
    FakeOffice word(FakeOffice::Kind::Word, "11.0");
    DispatchOfficeHost(word.application(), ohaWord).ShowWordSaveAs("RE/17");
    FakeOffice excel(FakeOffice::Kind::Excel, "11.0");
    DispatchOfficeHost(excel.application(), ohaExcel).ShowExcelSaveAs("RE/18");
    ASSERT_EQ(word.dialogs_shown.size(), 1u);
    EXPECT_EQ(word.dialogs_shown[0].id, 84);
    EXPECT_EQ(word.dialogs_shown[0].name, "RE/17");
    ASSERT_EQ(excel.dialogs_shown.size(), 1u);
    EXPECT_EQ(excel.dialogs_shown[0].id, 5);
    EXPECT_EQ(excel.dialogs_shown[0].name, "RE/18");
}

// --- What "E-Rechnung" reads, by Office's own members

using fake::Number;
using fake::Variant;
using Strings = std::vector<std::string>;

TEST_F(DispatchOfficeHostTest, ExcelNamesGiveTheirCellsAsExcelHandsThemOut) {
    FakeOffice office(FakeOffice::Kind::Excel, "12.0");
    auto& book = office.Open("Vexo-Rechnung1");
    book.cells = {
        {"Rechnung!B8", {Variant::Text("Muster GmbH"), "Muster GmbH"}},
        {"Rechnung!F5", {Number(46096), "15.03.2026"}},
        {"Rechnung!G32", {Number(0.1 + 0.2), "0,30 \xE2\x82\xAC"}},
        {"Rechnung!H1", {fake::ErrorValue(2007), "#DIV/0!"}},
        {"Rechnung!A14", {Variant::Text("Bezeichnung"), "Bezeichnung"}},
        {"Rechnung!B14", {Variant::Text("Einzelpreis"), "Einzelpreis"}},
        {"Rechnung!A15", {Variant::Text("Beratung"), "Beratung"}},
        {"Rechnung!B15", {Number(100), "100,00"}},
    };
    book.names = {{"Kunde_Name", "Rechnung", 8, 2},
                  {"Rechnung!Rechnungsdatum", "Rechnung", 5, 6},
                  {"Summe_Brutto", "Rechnung", 32, 7},
                  {"Fehler", "Rechnung", 1, 8},
                  {"BT_1", "Rechnung", 4, 6},
                  {"Steuersatz", "Rechnung", 0, 0, 0, 0},  // =0,19: no range
                  {"Positionen", "Rechnung", 14, 1, 6, 2}};
    DispatchOfficeHost host(office.application(), ohaExcel);
    auto fields = host.ActiveDocumentFields();
    ASSERT_TRUE(fields);

    EXPECT_EQ(fields->Names(),
              (std::vector<std::string>{"Kunde_Name", "Rechnung!Rechnungsdatum", "Summe_Brutto",
                                        "Fehler", "BT_1", "Steuersatz", "Positionen"}));
    EXPECT_EQ(fields->NamedRangeSize("Positionen"), (std::pair<int, int>(6, 2)));
    EXPECT_FALSE(fields->NamedRangeSize("Steuersatz"));
    SheetCell total = fields->NamedCell("Summe_Brutto", 1, 1);
    EXPECT_EQ(total.kind, SheetCell::Kind::Number);
    EXPECT_EQ(total.number, 0.1 + 0.2);
    EXPECT_EQ(total.shown, "0,30 \xE2\x82\xAC");
    EXPECT_EQ(total.address, "Rechnung!G32");
    EXPECT_EQ(fields->NamedCell("Positionen", 2, 2).address, "Rechnung!B15");
    EXPECT_EQ(fields->NamedCell("Fehler", 1, 1).kind, SheetCell::Kind::Error);
    EXPECT_EQ(fields->NamedCell("Positionen", 3, 1).kind, SheetCell::Kind::Empty);
    EXPECT_EQ(fields->Folder(), "");
    EXPECT_EQ(fields->DefaultFolder(), "C:\\Users\\buchhaltung\\Documents");

    auto invoice = einvoice_document::ReadDocumentInvoice(ohaExcel, false, *fields);
    EXPECT_EQ(invoice.json,
              R"({"BT-2": "2026-03-15", "BT-44": "Muster GmbH", "BT-112": "0.3", "BG-25": [)"
              R"({"BT-126": "1", "BT-153": "Beratung", "BT-146": "100"}]})");
    fields->SetNamedCell(invoice.number.name, "RE-0017");
    EXPECT_EQ(book.cells["Rechnung!F4"].text, "RE-0017");

    // The seller's block: text whatever it looks like, in a cell formatted as text.
    fields->SetNamedCellText("Kunde_Name", "+49 30 123456");
    EXPECT_EQ(book.number_formats["Rechnung!B8"], "@");
    SheetCell phone = fields->NamedCell("Kunde_Name", 1, 1);
    EXPECT_EQ(phone.kind, SheetCell::Kind::Text);
    EXPECT_EQ(phone.value, "+49 30 123456");
}

struct WordCase {
    const char* name;
    const char* version;
    bool controls;
};

class WordFieldsTest : public DispatchOfficeHostTest,
                       public ::testing::WithParamInterface<WordCase> {};

TEST_P(WordFieldsTest, ControlsFieldsBookmarksAndTablesAsWordGivesThem) {
    FakeOffice office(FakeOffice::Kind::Word, GetParam().version);
    auto& doc = office.Open("Vexo-Rechnung1");
    doc.path = "D:\\Rechnungen";
    doc.controls = {{"Kunde_Name", "", true}, {"Kunde_Name", "Muster GmbH"}, {"BT_1", "", true}};
    doc.fields = {{"Kunde_Ort", true, "Dresden"}};
    doc.bookmarks = {{"Kunde_PLZ", "01234"}, {"BG_25", ""}};
    doc.tables["BG_25"] = {{"Bezeichnung", "Menge"}, {"Kabel", "3"}, {"", ""}};
    DispatchOfficeHost host(office.application(), ohaWord);
    auto fields = host.ActiveDocumentFields();
    ASSERT_TRUE(fields);

    bool controls = GetParam().controls;
    Strings buyer_controls = controls ? Strings{"", "Muster GmbH"} : Strings{};
    EXPECT_EQ(fields->ControlTexts("Kunde_Name"), buyer_controls);
    EXPECT_EQ(fields->FormFieldText("Kunde_Ort"), std::optional<std::string>("Dresden"));
    EXPECT_FALSE(fields->FormFieldText("Kunde_Land"));
    EXPECT_EQ(fields->BookmarkText("Kunde_PLZ"), std::optional<std::string>("01234"));
    EXPECT_FALSE(fields->BookmarkText("Kunde_Land"));
    auto table = fields->Table("BG_25");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows[1][0], "Kabel\r\a");  // the end-of-cell mark, as Word gives it
    EXPECT_EQ(fields->Folder(), "D:\\Rechnungen");
    EXPECT_EQ(fields->DefaultFolder(), "C:\\Users\\buchhaltung\\Documents");

    // The bookmark stays around the number that replaced its text.
    fields->SetBookmarkText("Kunde_PLZ", "04109");
    EXPECT_EQ(doc.bookmarks["Kunde_PLZ"], "04109");
    if (controls) {
        fields->SetControlText("BT_1", "RE-0017");
        EXPECT_EQ(doc.controls[2].text, "RE-0017");
        EXPECT_FALSE(doc.controls[2].placeholder);
    }

    auto invoice = einvoice_document::ReadDocumentInvoice(ohaWord, controls, *fields);
    EXPECT_EQ(invoice.json, std::string(R"({)") + (controls ? R"("BT-44": "Muster GmbH", )" : "") +
                                R"("BT-53": "04109", "BT-52": "Dresden", "BG-25": [)"
                                R"({"BT-126": "1", "BT-153": "Kabel", "BT-129": "3"}]})");
}

INSTANTIATE_TEST_SUITE_P(Versions, WordFieldsTest,
                         ::testing::Values(WordCase{"Word2003", "11.0", false},
                                           WordCase{"Word2007", "12.0", true}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace vexo::testing
