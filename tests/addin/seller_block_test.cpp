// The seller's block of a document made from a writing template, filled from the seller
// settings as Office makes the document; other documents and events leave it alone.
#include "einvoice_fixture.h"
#include "module_fixture.h"

namespace vexo::testing {
namespace {

using Handler = void (TAddInModule::*)() noexcept;

// Besides SellerSettingsIni(): payment terms (and, in the fixture, a postal code with a leading
// zero).
constexpr char kMoreSeller[] = "BT-20=Zahlbar innerhalb von 14 Tagen.\r\n";

struct FillCase {
    const char* name;
    TadxOfficeHostApp kind;
    const char* version;
    const char* made_from;  // the property VexoVorlage; nullptr: none
    Handler event;
    bool fills;
};

const FillCase kFillCases[] = {
    {"ExcelNewFromWritingTemplate", ohaExcel, "16.0", "Rechnung",
     &TAddInModule::adxExcelAppEvents1NewWorkbook, true},
    {"ExcelNewFromReceivingTemplate", ohaExcel, "16.0", "Eingangsrechnung",
     &TAddInModule::adxExcelAppEvents1NewWorkbook, false},
    {"ExcelNewBlank", ohaExcel, "16.0", nullptr, &TAddInModule::adxExcelAppEvents1NewWorkbook,
     false},
    {"ExcelOpened", ohaExcel, "16.0", "Rechnung", &TAddInModule::adxExcelAppEvents1WorkbookOpen,
     false},
    {"WordNewFromWritingTemplate", ohaWord, "16.0", "Rechnung",
     &TAddInModule::adxWordAppEvents1NewDocument, true},
    {"WordNewFromReceivingTemplate", ohaWord, "16.0", "Eingangsrechnung",
     &TAddInModule::adxWordAppEvents1NewDocument, false},
    {"WordNewBlank", ohaWord, "16.0", nullptr, &TAddInModule::adxWordAppEvents1NewDocument, false},
    {"WordOpened", ohaWord, "16.0", "Rechnung", &TAddInModule::adxWordAppEvents1DocumentOpen,
     false},
    {"Word2003", ohaWord, "11.0", "Rechnung", &TAddInModule::adxWordAppEvents1NewDocument, false},
};

class SellerBlockTest : public ModuleTest, public ::testing::WithParamInterface<FillCase> {
protected:
    SellerBlockTest() {
        std::string seller = SellerSettingsIni();
        seller.replace(seller.find("BT-38=10115"), 11, "BT-38=01067");
        platform.WriteDataFile("vexo.ini", kSettings + seller + kMoreSeller);
    }

    // The template's places: empty, one typed by hand (BT_84), one the settings lack (BT_32).
    void LayOutWorkbook() {
        auto one = [&](const std::string& name, SheetCell cell) { host.names[name] = {{cell}}; };
        one("BT_27", EmptyCell("Rechnung!A60"));
        one("Rechnung!BT_37", EmptyCell("Rechnung!B62"));
        one("BT_38", EmptyCell("Rechnung!A62"));
        one("Zahlungsbedingungen", EmptyCell("Rechnung!A50"));
        one("bt_42", TextCell("", "Rechnung!G14"));
        one("BT_84", TextCell("DE99 von Hand", "Rechnung!E62"));
        one("BT_32", EmptyCell("Rechnung!E60"));
        one("Kunde_Name", EmptyCell("Rechnung!A6"));
    }
    void LayOutDocument() {
        host.controls["Verkaeufer_Name"] = {"", ""};  // letterhead and footer
        host.controls["BT_38"] = {""};
        host.controls["Zahlungsbedingungen"] = {""};
        host.controls["BT_84"] = {"DE99 von Hand"};
        host.controls["Verkaeufer_Steuernummer"] = {""};
        host.controls["Kunde_Name"] = {""};
    }
    std::string Cell(const std::string& name) { return host.names.at(name)[0][0].value; }
};

TEST_P(SellerBlockTest, FillsOnlyANewDocumentOfAWritingTemplate) {
    const FillCase& c = GetParam();
    host.version = c.version;
    if (c.made_from) host.properties["VexoVorlage"] = c.made_from;
    c.kind == ohaExcel ? LayOutWorkbook() : LayOutDocument();
    TAddInModule& m = Start(c.kind);
    m.adxCOMAddInModuleAddInInitialize();

    (m.*c.event)();
    EXPECT_TRUE(ui.errors.empty()) << (ui.errors.empty() ? "" : ui.errors[0]);
    if (!c.fills) {
        EXPECT_FALSE(host.Called("SetNamedCellText"));
        EXPECT_FALSE(host.Called("SetControlText"));
        return;
    }
    if (c.kind == ohaExcel) {
        EXPECT_EQ(Cell("BT_27"), "Muster Beratung GmbH");
        EXPECT_EQ(Cell("Rechnung!BT_37"), "Berlin");
        EXPECT_EQ(Cell("BT_38"), "01067");  // text, its zero kept
        EXPECT_EQ(Cell("Zahlungsbedingungen"), "Zahlbar innerhalb von 14 Tagen.");
        EXPECT_EQ(Cell("bt_42"), "+49 30 123456");  // text, no formula
        EXPECT_EQ(Cell("BT_84"), "DE99 von Hand");
        EXPECT_EQ(Cell("BT_32"), "");
        EXPECT_EQ(Cell("Kunde_Name"), "");
    } else {
        using Texts = std::vector<std::string>;
        EXPECT_EQ(host.controls["Verkaeufer_Name"],
                  (Texts{"Muster Beratung GmbH", "Muster Beratung GmbH"}));
        EXPECT_EQ(host.controls["BT_38"], Texts{"01067"});
        EXPECT_EQ(host.controls["Zahlungsbedingungen"], Texts{"Zahlbar innerhalb von 14 Tagen."});
        EXPECT_EQ(host.controls["BT_84"], Texts{"DE99 von Hand"});
        EXPECT_EQ(host.controls["Verkaeufer_Steuernummer"], Texts{""});
        EXPECT_EQ(host.controls["Kunde_Name"], Texts{""});
    }
}

INSTANTIATE_TEST_SUITE_P(Events, SellerBlockTest, ::testing::ValuesIn(kFillCases), CaseName());

// A seller that cannot be read is said, as every failing handler says it; the commands are
// enabled all the same.
TEST_F(ModuleTest, SellerBlockWithUnreadableSettingsIsReported) {
    platform.WriteDataFile("vexo.ini",
                           std::string(kSettings) + "[Team]\r\nConnection=DSN=fehlt\r\n");
    host.version = "16.0";
    host.properties["VexoVorlage"] = "Rechnung";
    host.names["BT_27"] = {{EmptyCell("Rechnung!A60")}};
    TAddInModule& m = Start(ohaExcel);
    m.adxWordAppEvents1DocumentBeforeClose();
    m.adxExcelAppEvents1NewWorkbook();
    EXPECT_TRUE(m.BarButtonEnabled(0));
    EXPECT_EQ(host.names["BT_27"][0][0].value, "");
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].rfind(FormatAddInError(""), 0), 0u) << ui.errors[0];
}

}  // namespace
}  // namespace vexo::testing
