// "E-Rechnung öffnen..." in the fake Excel and Word with Vexo.dll loaded as Office loads it: the
// file dialog answered, the receiving template opened by Workbooks.Add / Documents.Add, and
// what lands in the new workbook or document compared with the invoice's XML as this test reads
// it on its own (a lookup by element names, not Vexo's reader).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "dll_fixture.h"
#include "document_terms.h"
#include "fake_office.h"
#include "files.h"
#include "incoming_ledger.h"
#include "message_boxes.h"
#include "office_package.h"
#include "support/test_platform.h"

#ifdef VEXO_EINVOICE_DIR

namespace vexo::testing {
namespace {

using fake::FakeOffice;
using fake::XmlElement;
using Kind = FakeOffice::Kind;
constexpr wchar_t kAddinProgId[] = L"Vexo.VexoClass";
constexpr char kOpenButton[] = "vexoERechnungOeffnen";

std::string Official(const std::string& file) {
    std::string path = std::string("Z:") + VEXO_EINVOICE_DIR + "/testsuite/" + file;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// --- the invoice, read here

enum class Shape { Text, Date, Amount, Price, Percent, Quantity };

struct Path {
    const char* term;
    Shape shape;
    const char* cii;  // from the document element; "Step[Sub/Path=value]", "@attribute"
    const char* ubl;
};

constexpr char kAgreement[] = "SupplyChainTradeTransaction/ApplicableHeaderTradeAgreement/";

// Every term the receiving templates name outside the lines, where each syntax keeps it.
const Path kPaths[] = {
    {"BT-1", Shape::Text, "ExchangedDocument/ID", "ID"},
    {"BT-2", Shape::Date, "ExchangedDocument/IssueDateTime/DateTimeString", "IssueDate"},
    {"BT-9", Shape::Date,
     "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/SpecifiedTradePaymentTerms/"
     "DueDateDateTime/DateTimeString",
     "DueDate"},
    {"BT-10", Shape::Text, "~BuyerReference", "BuyerReference"},
    {"BT-13", Shape::Text, "~BuyerOrderReferencedDocument/IssuerAssignedID", "OrderReference/ID"},
    {"BT-20", Shape::Text,
     "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/SpecifiedTradePaymentTerms/"
     "Description",
     "PaymentTerms/Note"},
    {"BT-27", Shape::Text, "~SellerTradeParty/Name",
     "AccountingSupplierParty/Party/PartyLegalEntity/RegistrationName"},
    {"BT-31", Shape::Text, "~SellerTradeParty/SpecifiedTaxRegistration[ID/@schemeID=VA]/ID",
     "AccountingSupplierParty/Party/PartyTaxScheme[TaxScheme/ID=VAT]/CompanyID"},
    {"BT-32", Shape::Text, "~SellerTradeParty/SpecifiedTaxRegistration[ID/@schemeID=FC]/ID",
     "AccountingSupplierParty/Party/PartyTaxScheme[TaxScheme/ID!=VAT]/CompanyID"},
    {"BT-35", Shape::Text, "~SellerTradeParty/PostalTradeAddress/LineOne",
     "AccountingSupplierParty/Party/PostalAddress/StreetName"},
    {"BT-37", Shape::Text, "~SellerTradeParty/PostalTradeAddress/CityName",
     "AccountingSupplierParty/Party/PostalAddress/CityName"},
    {"BT-38", Shape::Text, "~SellerTradeParty/PostalTradeAddress/PostcodeCode",
     "AccountingSupplierParty/Party/PostalAddress/PostalZone"},
    {"BT-41", Shape::Text, "~SellerTradeParty/DefinedTradeContact/PersonName",
     "AccountingSupplierParty/Party/Contact/Name"},
    {"BT-42", Shape::Text,
     "~SellerTradeParty/DefinedTradeContact/TelephoneUniversalCommunication/CompleteNumber",
     "AccountingSupplierParty/Party/Contact/Telephone"},
    {"BT-43", Shape::Text,
     "~SellerTradeParty/DefinedTradeContact/EmailURIUniversalCommunication/URIID",
     "AccountingSupplierParty/Party/Contact/ElectronicMail"},
    {"BT-44", Shape::Text, "~BuyerTradeParty/Name",
     "AccountingCustomerParty/Party/PartyLegalEntity/RegistrationName"},
    {"BT-46", Shape::Text, "~BuyerTradeParty/ID",
     "AccountingCustomerParty/Party/PartyIdentification/ID"},
    {"BT-49", Shape::Text, "~BuyerTradeParty/URIUniversalCommunication/URIID",
     "AccountingCustomerParty/Party/EndpointID"},
    {"BT-50", Shape::Text, "~BuyerTradeParty/PostalTradeAddress/LineOne",
     "AccountingCustomerParty/Party/PostalAddress/StreetName"},
    {"BT-51", Shape::Text, "~BuyerTradeParty/PostalTradeAddress/LineTwo",
     "AccountingCustomerParty/Party/PostalAddress/AdditionalStreetName"},
    {"BT-52", Shape::Text, "~BuyerTradeParty/PostalTradeAddress/CityName",
     "AccountingCustomerParty/Party/PostalAddress/CityName"},
    {"BT-53", Shape::Text, "~BuyerTradeParty/PostalTradeAddress/PostcodeCode",
     "AccountingCustomerParty/Party/PostalAddress/PostalZone"},
    {"BT-55", Shape::Text, "~BuyerTradeParty/PostalTradeAddress/CountryID",
     "AccountingCustomerParty/Party/PostalAddress/Country/IdentificationCode"},
    {"BT-72", Shape::Date,
     "SupplyChainTradeTransaction/ApplicableHeaderTradeDelivery/ActualDeliverySupplyChainEvent/"
     "OccurrenceDateTime/DateTimeString",
     "Delivery/ActualDeliveryDate"},
    {"BT-84", Shape::Text,
     "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
     "SpecifiedTradeSettlementPaymentMeans/PayeePartyCreditorFinancialAccount/IBANID",
     "PaymentMeans/PayeeFinancialAccount/ID"},
    {"BT-86", Shape::Text,
     "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
     "SpecifiedTradeSettlementPaymentMeans/PayeeSpecifiedCreditorFinancialInstitution/BICID",
     "PaymentMeans/PayeeFinancialAccount/FinancialInstitutionBranch/ID"},
    {"BT-109", Shape::Amount,
     "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
     "SpecifiedTradeSettlementHeaderMonetarySummation/TaxBasisTotalAmount",
     "LegalMonetaryTotal/TaxExclusiveAmount"},
    {"BT-110", Shape::Amount,
     "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
     "SpecifiedTradeSettlementHeaderMonetarySummation/TaxTotalAmount",
     "TaxTotal/TaxAmount"},
    {"BT-112", Shape::Amount,
     "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
     "SpecifiedTradeSettlementHeaderMonetarySummation/GrandTotalAmount",
     "LegalMonetaryTotal/TaxInclusiveAmount"},
};

// A VAT rate's row (BG-23) and a line's columns (BG-25), from their group's element.
const Path kRatePaths[] = {
    {"BT-116", Shape::Amount, "BasisAmount", "TaxableAmount"},
    {"BT-117", Shape::Amount, "CalculatedAmount", "TaxAmount"},
    {"BT-118", Shape::Text, "CategoryCode", "TaxCategory/ID"},
    {"BT-119", Shape::Percent, "RateApplicablePercent", "TaxCategory/Percent"},
};
const Path kLinePaths[] = {
    {"BT-126", Shape::Text, "AssociatedDocumentLineDocument/LineID", "ID"},
    {"BT-153", Shape::Text, "SpecifiedTradeProduct/Name", "Item/Name"},
    {"BT-129", Shape::Quantity, "SpecifiedLineTradeDelivery/BilledQuantity", "InvoicedQuantity"},
    {"BT-130", Shape::Text, "SpecifiedLineTradeDelivery/BilledQuantity/@unitCode",
     "InvoicedQuantity/@unitCode"},
    // A net price may carry more decimals than an amount.
    {"BT-146", Shape::Price, "SpecifiedLineTradeAgreement/NetPriceProductTradePrice/ChargeAmount",
     "Price/PriceAmount"},
    {"BT-151", Shape::Text, "SpecifiedLineTradeSettlement/ApplicableTradeTax/CategoryCode",
     "Item/ClassifiedTaxCategory/ID"},
    {"BT-152", Shape::Percent,
     "SpecifiedLineTradeSettlement/ApplicableTradeTax/RateApplicablePercent",
     "Item/ClassifiedTaxCategory/Percent"},
    {"BT-131", Shape::Amount,
     "SpecifiedLineTradeSettlement/SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount",
     "LineExtensionAmount"},
};

// One step's element: "Name", or "Name[Sub/Path=value]" / "[...!=value]" for the first child
// whose sub path holds (or does not hold) the value.
const XmlElement* Step(const XmlElement& at, const std::string& step);

std::string Lookup(const XmlElement& from, std::string path) {
    const XmlElement* at = &from;
    while (at && !path.empty()) {
        // '/' inside a bracket belongs to the condition.
        size_t slash = std::string::npos;
        for (size_t i = 0, depth = 0; i < path.size() && slash == std::string::npos; ++i) {
            if (path[i] == '[') ++depth;
            if (path[i] == ']') --depth;
            if (path[i] == '/' && depth == 0) slash = i;
        }
        std::string step = path.substr(0, slash);
        path = slash == std::string::npos ? "" : path.substr(slash + 1);
        if (step[0] == '@') return at->Attribute(step.substr(1));
        at = Step(*at, step);
    }
    return at ? at->text : "";
}

const XmlElement* Step(const XmlElement& at, const std::string& step) {
    size_t bracket = step.find('[');
    if (bracket == std::string::npos) return at.Child(step);
    std::string condition = step.substr(bracket + 1, step.size() - bracket - 2);
    bool negated = condition.find("!=") != std::string::npos;
    size_t equals = condition.find(negated ? "!=" : "=");
    std::string sub = condition.substr(0, equals);
    std::string wanted = condition.substr(equals + (negated ? 2 : 1));
    for (const XmlElement* child : at.Children(step.substr(0, bracket)))
        if ((Lookup(*child, sub) == wanted) != negated) return child;
    return nullptr;
}

struct Invoice {
    std::unique_ptr<XmlElement> root;
    bool cii = false;

    explicit Invoice(const std::string& path) {
        auto bytes = files::ReadAll(path);
        if (!bytes) throw std::runtime_error("unreadable " + path);
        root = fake::ParseXml(*bytes);
        cii = root->Local() == "CrossIndustryInvoice";
    }
    std::string Value(const Path& p, const XmlElement* group = nullptr) const {
        std::string path = cii ? p.cii : p.ubl;
        if (path[0] == '~') path = kAgreement + path.substr(1);
        return Lookup(group ? *group : *root, path);
    }
    std::vector<const XmlElement*> Group(const char* cii_path, const char* cii_name,
                                         const char* ubl_path, const char* ubl_name) const {
        std::string path = cii ? cii_path : ubl_path;
        const XmlElement* parent = path.empty() ? root.get() : root->Find(path);
        return parent ? parent->Children(cii ? cii_name : ubl_name)
                      : std::vector<const XmlElement*>{};
    }
    std::vector<const XmlElement*> Rates() const {
        return Group("SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement",
                     "ApplicableTradeTax", "TaxTotal", "TaxSubtotal");
    }
    std::vector<const XmlElement*> Lines() const {
        return Group("SupplyChainTradeTransaction", "IncludedSupplyChainTradeLineItem", "",
                     "InvoiceLine");
    }
};

// "20160404" or "2016-04-04" -> year, month, day.
void DateParts(const std::string& text, int& y, int& m, int& d) {
    std::string digits;
    for (char c : text)
        if (c != '-') digits += c;
    y = std::atoi(digits.substr(0, 4).c_str());
    m = std::atoi(digits.substr(4, 2).c_str());
    d = std::atoi(digits.substr(6, 2).c_str());
}

// Days since 1899-12-30: Excel's serial number in the 1900 date system (after February 1900).
double Serial(const std::string& text) {
    int y, m, d;
    DateParts(text, y, m, d);
    auto days = [](int year, int month, int day) {  // days from civil, proleptic Gregorian
        year -= month <= 2;
        const int era = (year >= 0 ? year : year - 399) / 400;
        const int yoe = year - era * 400;
        const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
    };
    return days(y, m, d) - days(1899, 12, 30);
}

// As Word shows a value: dates "04.04.2016", amounts "1.234,50 €", prices "1.234,5678 €"
// (the cents at least), rates "19 %", quantities "2,5": German separators.
std::string Shown(Shape shape, const std::string& value) {
    if (shape == Shape::Text) return value;
    if (shape == Shape::Date) {
        int y, m, d;
        DateParts(value, y, m, d);
        char text[16];
        snprintf(text, sizeof text, "%02d.%02d.%04d", d, m, y);
        return text;
    }
    std::string whole = value, fraction;
    bool negative = !whole.empty() && whole[0] == '-';
    if (negative) whole.erase(0, 1);
    if (size_t point = whole.find('.'); point != std::string::npos) {
        fraction = whole.substr(point + 1);
        whole.erase(point);
    }
    // Vexo keeps a decimal as its value: trailing zeros go ("2.50" is 2,5), amounts and prices
    // get two decimals at least ("24.40" is 24,40 €).
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const bool money = shape == Shape::Amount || shape == Shape::Price;
    if (money)
        while (fraction.size() < 2) fraction += '0';
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, ".");
    std::string text = (negative ? "-" : "") + whole + (fraction.empty() ? "" : "," + fraction);
    if (money) return text + " \xE2\x82\xAC";
    if (shape == Shape::Percent) return text + " %";
    return text;
}

const Path* PathOf(const std::string& term) {
    for (const Path& p : kPaths)
        if (term == p.term) return &p;
    return nullptr;
}

// --- the fixture

class ReceiveTest : public ::testing::Test {
protected:
    void SetUp() override { fake::ResetDataFolder(); }
    void TearDown() override { fake::ResetDataFolder(); }

    // The button clicked with `path` answered in the file dialog.
    void Open(FakeOffice& office, const std::string& path) {
        boxes.AnswerFileDialog(path);
        office.ClickRibbon(kOpenButton);
    }
    static int Archived() {
        int count = 0;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(office::Wide(IncomingFolder() + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return 0;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return count;
    }

    fake::ComApartment apartment;
    fake::MessageBoxes boxes;
};

// A cell as the fake Excel holds it, by a name's block; nullptr for an empty cell and beyond
// the block.
const fake::Document::Cell* CellAt(const fake::Document& book, const std::string& name, int row,
                                   int column) {
    for (const fake::Document::Name& n : book.names)
        if (n.name == name && row <= n.rows && column <= n.columns) {
            std::string letters;
            for (int c = n.column + column - 1; c > 0; c = (c - 1) / 26)
                letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
            auto it = book.cells.find(n.sheet + "!" + letters + std::to_string(n.row + row - 1));
            return it == book.cells.end() ? nullptr : &it->second;
        }
    return nullptr;
}

// What a cell should hold of `value`: dates and amounts as numbers, rates as fractions.
void ExpectCell(const fake::Document::Cell* cell, Shape shape, const std::string& value,
                const std::string& where) {
    SCOPED_TRACE(where + " = \"" + value + "\"");
    if (value.empty()) {
        EXPECT_TRUE(!cell || V_VT(cell->value2.Get()) == VT_EMPTY);
        return;
    }
    ASSERT_TRUE(cell);
    const VARIANT* v = cell->value2.Get();
    if (shape == Shape::Text) {
        ASSERT_EQ(V_VT(v), VT_BSTR);
        EXPECT_EQ(cell->text, value);
        return;
    }
    ASSERT_EQ(V_VT(v), VT_R8);
    double expected = shape == Shape::Date      ? Serial(value)
                      : shape == Shape::Percent ? std::strtod(value.c_str(), nullptr) / 100
                                                : std::strtod(value.c_str(), nullptr);
    EXPECT_DOUBLE_EQ(V_R8(v), expected);
}

// BG_23 a rate a row as the XML has them, the rows beyond empty.
void ExpectRates(const fake::Document& book, const Invoice& invoice) {
    const auto rates = invoice.Rates();
    ASSERT_FALSE(rates.empty());
    for (size_t i = 0; i < rates.size(); ++i)
        for (size_t c = 0; c < std::size(einvoice_document::kVatBreakdownColumns); ++c) {
            const std::string term = einvoice_document::kVatBreakdownColumns[c];
            for (const Path& p : kRatePaths)
                if (term == p.term)
                    ExpectCell(
                        CellAt(book, "BG_23", static_cast<int>(i) + 1, static_cast<int>(c) + 1),
                        p.shape, invoice.Value(p, rates[i]),
                        "BG_23 " + std::to_string(i + 1) + " " + term);
        }
    ExpectCell(CellAt(book, "BG_23", static_cast<int>(rates.size()) + 1, 4), Shape::Amount, "",
               "BG_23 after the last rate");
}

struct OfficialCase {
    const char* file;
};

class OpensOfficialInstance : public ReceiveTest,
                              public ::testing::WithParamInterface<OfficialCase> {};

// Every term name of the new workbook holds what the XML says (empty where it says nothing),
// the lines and the VAT rates row by row, a number where a number belongs; the check says the
// invoice is valid; the file is archived once and the message says so.
TEST_P(OpensOfficialInstance, ExcelFillsEveryNameFromTheInvoice) {
    const std::string path = Official(GetParam().file);
    const Invoice invoice(path);
    FakeOffice office(Kind::Excel, "12.0");
    office.Open("Mappe1");
    ASSERT_EQ(office.LoadAddin(kAddinProgId), S_OK);

    Open(office, path);

    ASSERT_EQ(office.documents.size(), 2u);
    const fake::Document& book = office.active();
    EXPECT_EQ(book.properties.at("VexoVorlage").value, "Eingangsrechnung");
    int checked = 0;
    for (const fake::Document::Name& n : book.names) {
        std::string term = einvoice_document::TermOfName(n.name);
        if (term.empty() || einvoice_document::PlaceOf(term) == einvoice_document::Place::Line)
            continue;
        const Path* p = PathOf(term);
        ASSERT_TRUE(p) << n.name << ": this test has no path for " << term;
        ExpectCell(CellAt(book, n.name, 1, 1), p->shape, invoice.Value(*p), n.name);
        ++checked;
    }
    EXPECT_GT(checked, 20);

    ExpectRates(book, invoice);

    const auto lines = invoice.Lines();
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size(); ++i)
        for (int c = 1; c <= 8; ++c) {
            const auto* header = CellAt(book, "BG_25", 1, c);
            ASSERT_TRUE(header);
            const einvoice_document::Term* term = einvoice_document::LineTermOfHeader(header->text);
            ASSERT_TRUE(term) << header->text;
            for (const Path& p : kLinePaths)
                if (std::string(term->id) == p.term)
                    ExpectCell(CellAt(book, "BG_25", static_cast<int>(i) + 2, c), p.shape,
                               invoice.Value(p, lines[i]),
                               "BG_25 line " + std::to_string(i + 1) + " " + term->id);
        }
    // The totals below the lines moved with the rows the lines needed.
    for (const char* total : {"BT_109", "BT_112"})
        ExpectCell(CellAt(book, total, 1, 1), Shape::Amount,
                   invoice.Value(*PathOf(std::string("BT-") + (total + 3))), total);

    const auto* verdict = CellAt(book, "Pruefung_Ergebnis", 1, 1);
    ASSERT_TRUE(verdict);
    EXPECT_NE(verdict->text.find("E-Rechnung ohne Fehler"), std::string::npos) << verdict->text;
    EXPECT_EQ(Archived(), 1);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("Archiviert als Eingang/"), std::string::npos) << shown[0].text;
    EXPECT_EQ(boxes.file_dialogs(), std::vector<std::string>{"E-Rechnung öffnen"});
    EXPECT_EQ(office.DisconnectAddin(), S_OK);
}

// The Word table BG_23: below its header a row per rate as the XML has them, as Word shows
// them, and no row beyond.
void ExpectWordRates(const fake::Document& doc, const Invoice& invoice) {
    const auto rates = invoice.Rates();
    ASSERT_FALSE(rates.empty());
    const auto& table = doc.tables.at(einvoice_document::kVatBreakdownName);
    ASSERT_EQ(table.size(), rates.size() + 1);
    for (size_t i = 0; i < rates.size(); ++i)
        for (size_t c = 0; c < std::size(einvoice_document::kVatBreakdownColumns); ++c) {
            const std::string term = einvoice_document::kVatBreakdownColumns[c];
            for (const Path& p : kRatePaths)
                if (term == p.term) {
                    const std::string value = invoice.Value(p, rates[i]);
                    EXPECT_EQ(table[i + 1][c], value.empty() ? "" : Shown(p.shape, value))
                        << "BG_23 " << i + 1 << " " << term;
                }
        }
}

// Every content control of the new document that names a term, in the main text and in the
// footer (another story, which SelectContentControlsByTag may not reach), shows the XML's value
// as Word shows it; the lines table has a row per line (rows added beyond the template's); the
// VAT breakdown a row per rate.
TEST_P(OpensOfficialInstance, WordFillsEveryControlFromTheInvoice) {
    const std::string path = Official(GetParam().file);
    const Invoice invoice(path);
    FakeOffice office(Kind::Word, "12.0");
    office.Open("Dokument1");
    ASSERT_EQ(office.LoadAddin(kAddinProgId), S_OK);

    Open(office, path);

    ASSERT_EQ(office.documents.size(), 2u);
    const fake::Document& doc = office.active();
    int checked = 0, in_footer = 0;
    for (const fake::Document::Control& control : doc.controls) {
        std::string term = einvoice_document::TermOfName(control.tag);
        if (term.empty()) continue;
        const Path* p = PathOf(term);
        ASSERT_TRUE(p) << control.tag << ": this test has no path for " << term;
        const std::string value = invoice.Value(*p);
        SCOPED_TRACE(control.tag + (control.footer ? " (Fußzeile)" : "") + " = \"" + value + "\"");
        EXPECT_EQ(control.placeholder, value.empty());
        if (!value.empty()) {
            EXPECT_EQ(control.text, Shown(p->shape, value));
        }
        ++checked;
        if (control.footer) ++in_footer;
    }
    EXPECT_GT(checked, 20);
    // The seller's name, address, tax numbers and bank.
    EXPECT_GE(in_footer, 7);

    ExpectWordRates(doc, invoice);

    const auto& table = doc.tables.at("BG_25");
    const auto lines = invoice.Lines();
    ASSERT_GE(table.size(), lines.size() + 1);
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t c = 0; c < table[0].size(); ++c) {
            const einvoice_document::Term* term = einvoice_document::LineTermOfHeader(table[0][c]);
            ASSERT_TRUE(term) << table[0][c];
            for (const Path& p : kLinePaths)
                if (std::string(term->id) == p.term) {
                    const std::string value = invoice.Value(p, lines[i]);
                    EXPECT_EQ(table[i + 1][c], value.empty() ? "" : Shown(p.shape, value))
                        << "line " << i + 1 << " " << term->id;
                }
        }
    for (const auto& control : doc.controls) {
        if (control.tag == "Pruefung_Ergebnis") {
            EXPECT_NE(control.text.find("E-Rechnung ohne Fehler"), std::string::npos)
                << control.text;
        }
    }
    EXPECT_EQ(Archived(), 1);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(office.DisconnectAddin(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Official, OpensOfficialInstance,
    ::testing::Values(OfficialCase{"business-cases/standard/01.01a-INVOICE_uncefact.xml"},
                      // two VAT rates, 23 lines: more than the templates' rows
                      OfficialCase{"business-cases/standard/02.05a-INVOICE_ubl.xml"},
                      OfficialCase{"business-cases/standard/03.01a-INVOICE_uncefact.xml"}));

// The same bytes twice: two workbooks, one file archived; the second message says when the
// first archived it.
TEST_F(ReceiveTest, SameFileTwiceIsArchivedOnce) {
    const std::string path = Official("business-cases/standard/01.01a-INVOICE_ubl.xml");
    FakeOffice office(Kind::Excel, "12.0");
    office.Open("Mappe1");
    ASSERT_EQ(office.LoadAddin(kAddinProgId), S_OK);

    Open(office, path);
    Open(office, path);

    EXPECT_EQ(office.documents.size(), 3u);
    EXPECT_EQ(Archived(), 1);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].text.find("Diese Datei wurde bereits am "), std::string::npos)
        << shown[1].text;
    EXPECT_NE(shown[1].text.find(" archiviert (Journal, Eintrag "), std::string::npos);
    EXPECT_EQ(office.DisconnectAddin(), S_OK);
}

// An invoice that breaks the rules is shown all the same, its findings on "Prüfung": here the
// gross amount one euro off its net and VAT.
TEST_F(ReceiveTest, FaultyInvoiceFillsTheCheck) {
    auto bytes = files::ReadAll(Official("business-cases/standard/01.01a-INVOICE_ubl.xml"));
    ASSERT_TRUE(bytes);
    const std::string from = "<cbc:TaxInclusiveAmount currencyID=\"EUR\">";
    size_t at = bytes->find(from);
    ASSERT_NE(at, std::string::npos);
    size_t end = bytes->find('<', at + from.size());
    const std::string gross = bytes->substr(at + from.size(), end - at - from.size());
    char wrong[32];
    snprintf(wrong, sizeof wrong, "%.2f", std::strtod(gross.c_str(), nullptr) + 1);
    bytes->replace(at + from.size(), end - at - from.size(), wrong);
    TempFolder folder;
    const std::string path = folder.path() + "\\falsch.xml";
    ASSERT_TRUE(files::ReplaceAtomically(path, *bytes));
    FakeOffice office(Kind::Excel, "12.0");
    office.Open("Mappe1");
    ASSERT_EQ(office.LoadAddin(kAddinProgId), S_OK);

    Open(office, path);

    ASSERT_EQ(office.documents.size(), 2u);
    const fake::Document& book = office.active();
    bool rule_found = false;
    for (int row = 2; const auto* rule = CellAt(book, "Pruefung_Befunde", row, 2); ++row)
        rule_found = rule_found || rule->text == "BR-CO-15";
    EXPECT_TRUE(rule_found);
    const auto* verdict = CellAt(book, "Pruefung_Ergebnis", 1, 1);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->text.find("ohne Fehler"), std::string::npos) << verdict->text;
    ExpectCell(CellAt(book, "BT_112", 1, 1), Shape::Amount, wrong, "BT_112");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(office.DisconnectAddin(), S_OK);
}

// An invoice with more VAT rates than the template has rows: the breakdown grows by a row
// inside it, in Excel what stands below (the VAT total, the gross amount) moving down with it,
// in Word by Rows.Add.
TEST_F(ReceiveTest, MoreRatesThanRowsGrowTheBreakdown) {
    auto bytes = files::ReadAll(Official("business-cases/standard/01.01a-INVOICE_ubl.xml"));
    ASSERT_TRUE(bytes);
    const std::string rate = "</cac:TaxSubtotal>";
    size_t at = bytes->find(rate);
    ASSERT_NE(at, std::string::npos);
    auto subtotal = [](const char* net, const char* vat, const char* category,
                       const char* percent) {
        return std::string("<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"EUR\">") + net +
               "</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"EUR\">" + vat +
               "</cbc:TaxAmount><cac:TaxCategory><cbc:ID>" + category + "</cbc:ID><cbc:Percent>" +
               percent + "</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>" +
               "</cac:TaxCategory></cac:TaxSubtotal>";
    };
    bytes->insert(at + rate.size(),
                  subtotal("100.00", "19.00", "S", "19") + subtotal("50.00", "0.00", "Z", "0"));
    TempFolder folder;
    const std::string path = folder.path() + "\\drei-saetze.xml";
    ASSERT_TRUE(files::ReplaceAtomically(path, *bytes));
    const Invoice invoice(path);
    ASSERT_EQ(invoice.Rates().size(), 3u);
    for (Kind kind : {Kind::Excel, Kind::Word}) {
        FakeOffice office(kind, "12.0");
        office.Open("Dokument1");
        ASSERT_EQ(office.LoadAddin(kAddinProgId), S_OK);

        Open(office, path);

        ASSERT_EQ(office.documents.size(), 2u);
        if (kind == Kind::Excel) {
            const fake::Document& book = office.active();
            ExpectRates(book, invoice);
            for (const char* total : {"BT-110", "BT-112"})
                ExpectCell(CellAt(book, einvoice_document::DocumentName(total), 1, 1),
                           Shape::Amount, invoice.Value(*PathOf(total)), total);
        } else {
            ExpectWordRates(office.active(), invoice);
        }
        EXPECT_EQ(office.DisconnectAddin(), S_OK);
    }
}

// A file Vexo cannot read opens nothing, archives nothing and says why in one German box.
TEST_F(ReceiveTest, UnreadableFileOpensNothing) {
    TempFolder folder;
    const std::string path = folder.path() + "\\kaputt.xml";
    ASSERT_TRUE(files::ReplaceAtomically(path, "keine Rechnung"));
    for (Kind kind : {Kind::Excel, Kind::Word}) {
        FakeOffice office(kind, "12.0");
        office.Open("Dokument1");
        ASSERT_EQ(office.LoadAddin(kAddinProgId), S_OK);
        const size_t before = boxes.shown().size();

        Open(office, path);

        EXPECT_EQ(office.documents.size(), 1u);
        EXPECT_EQ(Archived(), 0);
        auto shown = boxes.shown();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_NE(shown.back().text.find(path), std::string::npos) << shown.back().text;
        EXPECT_NE(shown.back().text.find("Es wurde nichts archiviert."), std::string::npos);
        EXPECT_EQ(office.DisconnectAddin(), S_OK);
    }
}

}  // namespace
}  // namespace vexo::testing

#endif  // VEXO_EINVOICE_DIR
