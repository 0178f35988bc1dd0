#include <functional>

#include "document_values.h"
#include "einvoice_fixture.h"
#include "invoice_reader.h"
#include "module_fixture.h"

namespace vexo::testing {
namespace {

using namespace einvoice_document;
using Strings = std::vector<std::string>;

// --- Values as the document shows them

struct SerialCase {
    double serial;
    const char* date;  // nullptr: no date
};

TEST(DocumentValues, SerialNumbersAreExcelsDays) {
    const SerialCase kCases[] = {
        {1, "1900-01-01"},       {59, "1900-02-28"},    {60, nullptr},  // Excel's 1900-02-29
        {61, "1900-03-01"},      {46096, "2026-03-15"}, {46096.75, "2026-03-15"},
        {2958465, "9999-12-31"}, {0, nullptr},          {2958466, nullptr},
        {-5, nullptr},
    };
    for (const SerialCase& c : kCases) {
        auto date = DateOfSerial(c.serial);
        if (c.date)
            EXPECT_EQ(date, std::optional<std::string>(c.date)) << c.serial;
        else
            EXPECT_FALSE(date) << c.serial;
    }
}

TEST(DocumentValues, The1904DateSystemCountsFrom1904) {
    EXPECT_EQ(DateOfSerial1904(0), std::optional<std::string>("1904-01-01"));
    EXPECT_EQ(DateOfSerial1904(59), std::optional<std::string>("1904-02-29"));  // a leap day
    EXPECT_EQ(DateOfSerial1904(44634), std::optional<std::string>("2026-03-15"));
    EXPECT_FALSE(DateOfSerial1904(-1));
}

struct CellCase {
    SheetCell cell;
    const char* decimal;
};

TEST(DocumentValues, NumberCellsAreReadAsTheyShow) {
    const CellCase kCases[] = {
        {NumberCell(0.1 + 0.2, "0,30", ""), "0.3"},  // never 0.30000000000000004
        {NumberCell(0.1 + 0.2, "0.3", ""), "0.3"},
        {NumberCell(1234.5, "1.234,50 \xE2\x82\xAC", ""), "1234.5"},
        {NumberCell(1234, "1.234", ""), "1234"},  // German thousands
        {NumberCell(1.234, "1,234", ""), "1.234"},
        {NumberCell(1.0 / 3, "0,33", ""), "0.33"},  // rounded as shown
        {NumberCell(0.19, "19%", ""), "19"},        // a rate formatted as percent
        {NumberCell(0.075, "7,5 %", ""), "7.5"},
        {NumberCell(-12.5, "-12,50", ""), "-12.5"},
        {NumberCell(1e6 / 3, "########", ""), "333333.333333333"},  // column too narrow
        {NumberCell(123000, "1,23E+05", ""), "123000"},
        {TextCell("1.234,56", ""), "1234.56"},  // typed as text
        {TextCell("viel", ""), nullptr},
        {{SheetCell::Kind::Error, 0, "", "#DIV/0!", ""}, nullptr},
    };
    for (const CellCase& c : kCases) {
        auto value = DecimalOfCell(c.cell);
        if (c.decimal)
            EXPECT_EQ(value, std::optional<std::string>(c.decimal)) << c.cell.shown;
        else
            EXPECT_FALSE(value) << c.cell.shown;
    }
}

struct TextCase {
    const char* text;
    const char* value;
};

TEST(DocumentValues, TypedTextsBecomeDecimalsAndDates) {
    const TextCase kDecimals[] = {
        {"100,00 \xE2\x82\xAC", "100"},
        {"1.234,50", "1234.5"},
        {"1,234.50", "1234.5"},
        {"12.50", "12.5"},
        {"0.234", "0.234"},
        {"1.234.567", "1234567"},
        {"19 %", "19"},
        {"EUR 3", "3"},
        {"-0,00", "0"},
        {"1,2,3", nullptr},
        {"12,", nullptr},
        {"1.23.4", nullptr},
        {"zwei", nullptr},
        {"", nullptr},
    };
    for (const TextCase& c : kDecimals) {
        auto value = DecimalOfText(c.text);
        if (c.value)
            EXPECT_EQ(value, std::optional<std::string>(c.value)) << c.text;
        else
            EXPECT_FALSE(value) << c.text;
    }
    const TextCase kDates[] = {
        {"15.03.2026", "2026-03-15"}, {" 1.3.2026 ", "2026-03-01"}, {"2026-03-15", "2026-03-15"},
        {"29.02.2024", "2024-02-29"}, {"29.02.2026", nullptr},      {"15.03.26", nullptr},
        {"morgen", nullptr},
    };
    for (const TextCase& c : kDates) {
        auto value = DateOfText(c.text);
        if (c.value)
            EXPECT_EQ(value, std::optional<std::string>(c.value)) << c.text;
        else
            EXPECT_FALSE(value) << c.text;
    }
    EXPECT_EQ(WordText("Beratung\r\a"), "Beratung");
    EXPECT_EQ(WordText("Zeile 1\rZeile 2\vZeile 3\r\a"), "Zeile 1\nZeile 2\nZeile 3");
}

// --- The reader: the same invoice from each host gives the same FILE.json

struct ReadCase {
    const char* name;
    TadxOfficeHostApp kind;
    bool controls;
    std::function<void(FakeOfficeHost&)> fill;
    const char* buyer_where;
    NumberPlace::Kind number_place;
};

// The letter layout of today's templates over the earlier plain one: the heading "Pos.", and
// the seller's places, empty until a document of the template gets them.
void AsLetter(FakeOfficeHost& host) {
    if (!host.names.empty()) {
        host.names["Positionen"][0][0] = TextCell("Pos.", "Rechnung!A14");
        for (const char* name :
             {"BT_27", "Verkaeufer_Name", "BT_35", "BT_84", "Zahlungsbedingungen"})
            host.names[name] = {{EmptyCell("Rechnung!A60")}};
    } else {
        host.tables["BG_25"].rows[0][0] = "Pos.\r\a";
        for (const char* tag : {"Verkaeufer_Name", "BT_35", "BT_84", "Zahlungsbedingungen"})
            host.controls[tag] = {"", ""};
    }
}

const ReadCase kReads[] = {
    {"Excel", ohaExcel, false, FillWorkbook, "Zelle \xC2\xBBKunde_Name\xC2\xAB (Rechnung!B8)",
     NumberPlace::Kind::Cell},
    {"ExcelLetter", ohaExcel, false,
     [](FakeOfficeHost& h) {
         FillWorkbook(h);
         AsLetter(h);
     },
     "Zelle \xC2\xBBKunde_Name\xC2\xAB (Rechnung!B8)", NumberPlace::Kind::Cell},
    {"Word2007Letter", ohaWord, true,
     [](FakeOfficeHost& h) {
         FillDocument(h, false);
         AsLetter(h);
     },
     "Inhaltssteuerelement \xC2\xBBKunde_Name\xC2\xAB", NumberPlace::Kind::Control},
    {"Word2007", ohaWord, true, [](FakeOfficeHost& h) { FillDocument(h, false); },
     "Inhaltssteuerelement \xC2\xBBKunde_Name\xC2\xAB", NumberPlace::Kind::Control},
    {"Word2003", ohaWord, false, [](FakeOfficeHost& h) { FillDocument(h, true); },
     "Formularfeld \xC2\xBBKunde_Name\xC2\xAB", NumberPlace::Kind::FormField},
};

class ReadTest : public ModuleTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, GivesFileJsonAndWhereEachTermStands) {
    const ReadCase& c = GetParam();
    c.fill(host);
    DocumentInvoice invoice = ReadDocumentInvoice(c.kind, c.controls, *host.ActiveDocumentFields());
    EXPECT_EQ(invoice.json, kFilledJson);
    EXPECT_TRUE(invoice.problems.empty()) << invoice.problems[0];
    EXPECT_EQ(invoice.lines, 3);
    EXPECT_EQ(invoice.where["BT-44"], c.buyer_where);
    EXPECT_EQ(invoice.number.kind, c.number_place);
    EXPECT_EQ(invoice.number.name, "BT_1");
    // The lines' numbers come from their column ("Pos" or "Pos."), not from counting.
    EXPECT_EQ(invoice.where["BT-126"].rfind("Spalte \xC2\xBBPos", 0), 0u)
        << invoice.where["BT-126"];
    // A term the document does not have names where Vexo looked for it.
    EXPECT_NE(invoice.where["BT-13"].find("\xC2\xBB"
                                          "Bestellnummer\xC2\xAB"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ReadTest, ::testing::ValuesIn(kReads), CaseName());

// A workbook in the 1904 date system gives the same date for its own serial number.
TEST_F(ModuleTest, DatesFollowTheWorkbooksDateSystem) {
    FillWorkbook(host);
    host.date1904 = true;
    host.names["Rechnungsdatum"] = {{NumberCell(46096 - 1462, "15.03.2026", "Rechnung!F5")}};
    DocumentInvoice invoice = ReadDocumentInvoice(ohaExcel, false, *host.ActiveDocumentFields());
    EXPECT_EQ(invoice.json, kFilledJson);
}

TEST_F(ModuleTest, ValuesThatAreNoValueOfTheirTermAreNamedWithTheirCell) {
    FillWorkbook(host);
    host.names["Rechnungsdatum"] = {{TextCell("morgen", "Rechnung!F5")}};
    host.names["Positionen"][2][4] = TextCell("gratis", "Rechnung!E16");
    DocumentInvoice invoice = ReadDocumentInvoice(ohaExcel, false, *host.ActiveDocumentFields());
    EXPECT_EQ(invoice.problems,
              (Strings{"Zelle \xC2\xBBRechnungsdatum\xC2\xAB (Rechnung!F5): \xC2\xBBmorgen\xC2\xAB "
                       "ist kein Datum (BT-2 Rechnungsdatum).",
                       "Zelle Rechnung!E16 (Spalte \xC2\xBB"
                       "Einzelpreis\xC2\xAB): "
                       "\xC2\xBBgratis\xC2\xAB ist keine Zahl (BT-146 Nettopreis)."}));
}

// --- The command

class EInvoiceTest : public ModuleTest {
protected:
    EInvoiceTest() {
        auto* recorder = &ledger;
        opener = [recorder] {
            struct Forward : EInvoiceLedger {
                RecordingLedger* to;
                std::vector<einvoice::Problem> Check(const std::string& j) override {
                    return to->Check(j);
                }
                Result Write(const std::string& j, const std::string& n, const std::string& f,
                             const std::string& r, const std::optional<std::string>& p) override {
                    return to->Write(j, n, f, r, p);
                }
            };
            auto forward = std::make_unique<Forward>();
            forward->to = recorder;
            return std::unique_ptr<EInvoiceLedger>(std::move(forward));
        };
    }
    TAddInModule& StartWith(TadxOfficeHostApp kind) {
        TAddInModule& m = Start(kind);
        m.SetEInvoiceLedger(opener);
        return m;
    }
    void Click() { module->CommandBarButtonClick(6); }
    std::string NumberCellText() { return host.names["BT_1"][0][0].shown; }

    RecordingLedger ledger;
    OpenEInvoiceLedgerFn opener;
};

TEST_F(EInvoiceTest, AnUnnumberedWorkbookIsNumberedInItsCellAndWritten) {
    FillWorkbook(host);
    StartWith(ohaExcel);
    Click();
    EXPECT_EQ(NumberCellText(), kNumber);
    EXPECT_EQ(host.properties["VexoCounter"], kNumber);
    EXPECT_EQ(host.cell, "");  // not the active cell: the template has a place for it
    EXPECT_EQ(Counter(), 18);
    ASSERT_EQ(Log().size(), 1u);
    ASSERT_EQ(ledger.writes.size(), 1u);
    EXPECT_EQ(ledger.writes[0].json, kFilledJson);
    EXPECT_EQ(ledger.writes[0].number, kNumber);
    EXPECT_EQ(ledger.writes[0].folder, host.default_folder);  // unsaved: Save As's folder
    EXPECT_EQ(platform.messages, Strings{"Die E-Rechnung ist gespeichert:\r\n" +
                                         host.default_folder + "\\" + kNumber + ".xml"});
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(EInvoiceTest, ANumberedDocumentKeepsItsNumberAndIsWrittenBesideIt) {
    FillDocument(host, false);
    host.version = "12.0";
    host.properties["VexoCounter"] = "RE-2008/03-0009";
    host.document_folder = "D:\\Rechnungen";
    StartWith(ohaWord);
    Click();
    EXPECT_EQ(Counter(), 17);
    ASSERT_EQ(ledger.writes.size(), 1u);
    EXPECT_EQ(ledger.writes[0].number, "RE-2008/03-0009");
    EXPECT_EQ(ledger.writes[0].folder, "D:\\Rechnungen");
    EXPECT_EQ(ledger.writes[0].json, kFilledJson);
    EXPECT_EQ(host.controls["BT_1"], Strings{""});
}

TEST_F(EInvoiceTest, WithoutAPlaceForTheNumberItGoesWhereEinfuegenPutsIt) {
    FillDocument(host, true);
    host.fields.erase(host.fields.begin());  // no form field BT_1
    host.protection = 2;
    host.fields.push_back({"Vexo", true, ""});
    StartWith(ohaWord);
    Click();
    EXPECT_EQ(host.fields.back().result, kNumber);
    EXPECT_EQ(Log().at(0).application, "Word Formular 11.0");
    ASSERT_EQ(ledger.writes.size(), 1u);
    EXPECT_EQ(ledger.writes[0].number, kNumber);
}

// What the user meets when the document cannot become an e-invoice: one message naming the
// cell, and nothing drawn, placed or written.
TEST_F(EInvoiceTest, ProblemsAreListedWithTheCellsAndNothingIsIssued) {
    FillWorkbook(host);
    host.names.erase("Kunde_Name");
    ledger.problems = {
        {"BT-44", "Name des Käufers", "", "fehlt"},
        {"BT-112", "Gesamtbetrag mit Umsatzsteuer", "416.86", "weicht von Vexos Betrag 416.87 ab"},
        {"BG-25[2]/BT-146", "Nettopreis", "0.3", "hat zu viele Nachkommastellen"},
    };
    StartWith(ohaExcel);
    Click();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0],
              "Aus diesem Dokument kann keine E-Rechnung erstellt werden:\r\n\r\n"
              "- BT-44 Name des Käufers: fehlt\r\n"
              "  Name \xC2\xBB"
              "BT_44\xC2\xAB oder \xC2\xBBKunde_Name\xC2\xAB (nicht in der "
              "Arbeitsmappe)\r\n\r\n"
              "- BT-112 Gesamtbetrag mit Umsatzsteuer: weicht von Vexos Betrag 416.87 ab (im "
              "Dokument: 416.86)\r\n"
              "  Zelle \xC2\xBBSumme_Brutto\xC2\xAB (Rechnung!G32)\r\n\r\n"
              "- BG-25[2]/BT-146 Nettopreis: hat zu viele Nachkommastellen (im Dokument: 0.3)\r\n"
              "  Spalte \xC2\xBB"
              "Einzelpreis\xC2\xAB im Bereich \xC2\xBBPositionen\xC2\xAB");
    EXPECT_EQ(Counter(), 17);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(NumberCellText(), "");
    EXPECT_TRUE(ledger.writes.empty());
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(EInvoiceTest, AValueThatIsNoValueIsRefusedBeforeTheCheck) {
    FillWorkbook(host);
    host.names["Rechnungsdatum"] = {{TextCell("morgen", "Rechnung!F5")}};
    StartWith(ohaExcel);
    Click();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].find("(Rechnung!F5)"), std::string::npos);
    EXPECT_TRUE(ledger.checked.empty());
    EXPECT_EQ(Counter(), 17);
}

// A voided number in the document: the ledger refuses it, the user reads why.
TEST_F(EInvoiceTest, TheLedgersRefusalIsShownAsAMessage) {
    FillWorkbook(host);
    host.properties["VexoCounter"] = "RE-2008/03-0009";
    ledger.refusal = "Die Nummer RE-2008/03-0009 ist storniert.";
    StartWith(ohaExcel);
    Click();
    EXPECT_EQ(platform.messages, Strings{"Die E-Rechnung wurde nicht geschrieben:\r\nDie Nummer "
                                         "RE-2008/03-0009 ist storniert."});
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(Counter(), 17);
}

struct ReplaceCase {
    const char* name;
    std::optional<std::string> reason;
    size_t writes;
};

class ReplaceTest : public EInvoiceTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, ChangedContentIsReplacedOnlyWithAReason) {
    FillWorkbook(host);
    host.properties["VexoCounter"] = kNumber;
    ledger.first_outcome = EInvoiceLedger::Outcome::Replacement;
    ui.replacement_reason = GetParam().reason;
    StartWith(ohaExcel);
    Click();
    ASSERT_EQ(ui.replacement_questions.size(), 1u);
    EXPECT_NE(ui.replacement_questions[0].find("festgehalten am 15.03.2026 mit anderem Inhalt"),
              std::string::npos);
    ASSERT_EQ(ledger.writes.size(), GetParam().writes);
    if (GetParam().writes == 2) {
        EXPECT_EQ(ledger.writes[1].reason, *GetParam().reason);
        EXPECT_EQ(platform.messages.size(), 1u);
    } else {
        EXPECT_TRUE(platform.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ReplaceTest,
                         ::testing::Values(ReplaceCase{"Reason", "Preis korrigiert", 2},
                                           ReplaceCase{"Cancelled", std::nullopt, 1}),
                         CaseName());

TEST_F(EInvoiceTest, NoWorkbookNoDocument) {
    host.workbooks = 0;
    StartWith(ohaExcel);
    Click();
    EXPECT_EQ(platform.messages,
              Strings{"Kein aktives Arbeitsblatt. Bitte öffnen Sie eine Arbeitsmappe."});
    EXPECT_TRUE(ledger.checked.empty());
}

}  // namespace
}  // namespace vexo::testing
