// "E-Rechnung öffnen..." in the fake Excel and Word with Vexo.dll loaded as Office loads it: the
// file dialog answered, the receiving template opened by Workbooks.Add / Documents.Add, and
// what lands in the new workbook or document compared with the invoice's XML as this test reads
// it on its own (a lookup by element names, not Vexo's reader).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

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

// The hosts "E-Rechnung öffnen" fills, each started with a document of its own open.
struct Host {
    Kind kind;
    const char* name;
    const char* first_document;
};
const Host kExcel = {Kind::Excel, "Excel", "Mappe1"};
const Host kWord = {Kind::Word, "Word", "Dokument1"};
const Host kHosts[] = {kExcel, kWord};

std::string HostName(const ::testing::TestParamInfo<Host>& param) {
    return param.param.name;
}

class ReceiveTest : public ::testing::Test {
protected:
    void SetUp() override { fake::ResetDataFolder(); }
    void TearDown() override { fake::ResetDataFolder(); }

    // The host with Vexo loaded as Office loads it; nullptr where loading failed.
    static std::unique_ptr<FakeOffice> Started(const Host& host) {
        auto office = std::make_unique<FakeOffice>(host.kind, "12.0");
        office->Open(host.first_document);
        HRESULT loaded = office->LoadAddin(kAddinProgId);
        EXPECT_EQ(loaded, S_OK) << host.name;
        return loaded == S_OK ? std::move(office) : nullptr;
    }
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

// One place of the new workbook or document: Excel's cell, or Word's content control or
// table cell (nullptr beyond the table).
struct Place {
    std::string where;
    const fake::Document::Cell* cell = nullptr;
    const fake::Document::Control* control = nullptr;
    const std::string* table_cell = nullptr;
};

// The new workbook or document as "E-Rechnung öffnen" filled it, read alike in both hosts: the
// names (Excel) or content controls (Word) of the terms, the VAT breakdown BG_23 (Excel's
// name holds the rates only, Word's table a header row above them) and the lines BG_25 (a
// header row above them in both).
class Filled {
public:
    Filled(Kind kind, const fake::Document& doc) : excel_(kind == Kind::Excel), doc_(doc) {}

    // Every place that names a term outside the lines.
    std::vector<std::pair<std::string, Place>> Terms() const {
        std::vector<std::pair<std::string, Place>> terms;
        if (excel_) {
            for (const fake::Document::Name& n : doc_.names) {
                std::string term = einvoice_document::TermOfName(n.name);
                if (!term.empty() &&
                    einvoice_document::PlaceOf(term) != einvoice_document::Place::Line)
                    terms.push_back({term, {n.name, CellAt(doc_, n.name, 1, 1)}});
            }
        } else {
            for (const fake::Document::Control& c : doc_.controls) {
                std::string term = einvoice_document::TermOfName(c.tag);
                if (!term.empty())
                    terms.push_back({term, {c.tag + (c.footer ? " (Fußzeile)" : ""), nullptr, &c}});
            }
        }
        return terms;
    }
    // The place of this name: in Word the first content control of this tag, or of the term's
    // alias the tag may be ("Summe_Netto" for BT_109).
    Place Named(const std::string& name) const {
        if (excel_) return {name, CellAt(doc_, name, 1, 1)};
        const std::string term = einvoice_document::TermOfName(name);
        for (const fake::Document::Control& c : doc_.controls)
            if (c.tag == name || (!term.empty() && einvoice_document::TermOfName(c.tag) == term))
                return {c.tag, nullptr, &c};
        return {name};
    }
    Place Rate(size_t rate, size_t column) const {
        return Table(einvoice_document::kVatBreakdownName, excel_ ? rate : rate + 1, column);
    }
    // No row of the breakdown after the last rate.
    bool RatesEndAfter(size_t rates) const {
        if (excel_) {
            const auto* cell =
                CellAt(doc_, einvoice_document::kVatBreakdownName, static_cast<int>(rates) + 1, 4);
            return !cell || V_VT(cell->value2.Get()) == VT_EMPTY;
        }
        return doc_.tables.at(einvoice_document::kVatBreakdownName).size() == rates + 1;
    }
    // The lines' column headers, as many as the template has columns.
    std::vector<std::string> LineHeaders() const {
        std::vector<std::string> headers;
        if (excel_) {
            for (int c = 1; c <= 8; ++c) {
                const auto* header = CellAt(doc_, einvoice_document::kLinesName, 1, c);
                headers.push_back(header ? header->text : "");
            }
            return headers;
        }
        return doc_.tables.at(einvoice_document::kLinesName).at(0);
    }
    Place Line(size_t line, size_t column) const {
        return Table(einvoice_document::kLinesName, line + 1, column);
    }

private:
    Place Table(const std::string& name, size_t row, size_t column) const {
        std::string where = name + " " + std::to_string(row) + "/" + std::to_string(column);
        if (excel_)
            return {where,
                    CellAt(doc_, name, static_cast<int>(row) + 1, static_cast<int>(column) + 1)};
        const auto& table = doc_.tables.at(name);
        if (row >= table.size() || column >= table[row].size()) return {where};
        return {where, nullptr, nullptr, &table[row][column]};
    }

    bool excel_;
    const fake::Document& doc_;
};

// What `place` should show of `value`: Excel's cell a number where a number belongs, Word's
// text as Word shows it (a content control its placeholder where the invoice says nothing).
void ExpectShows(const Place& place, Shape shape, const std::string& value) {
    if (!place.control && !place.table_cell)
        return ExpectCell(place.cell, shape, value, place.where);
    SCOPED_TRACE(place.where + " = \"" + value + "\"");
    const std::string shown = value.empty() ? "" : Shown(shape, value);
    if (place.table_cell) {
        EXPECT_EQ(*place.table_cell, shown);
        return;
    }
    EXPECT_EQ(place.control->placeholder, value.empty());
    if (!value.empty()) {
        EXPECT_EQ(place.control->text, shown);
    }
}

// The text a place shows, "" for none.
std::string TextOf(const Place& place) {
    if (place.cell) return place.cell->text;
    if (place.control) return place.control->text;
    return place.table_cell ? *place.table_cell : "";
}

// BG_23 a rate a row as the XML has them, and no row beyond.
void ExpectRates(const Filled& filled, const Invoice& invoice) {
    const auto rates = invoice.Rates();
    ASSERT_FALSE(rates.empty());
    EXPECT_TRUE(filled.RatesEndAfter(rates.size()));
    for (size_t i = 0; i < rates.size(); ++i)
        for (size_t c = 0; c < std::size(einvoice_document::kVatBreakdownColumns); ++c) {
            const std::string term = einvoice_document::kVatBreakdownColumns[c];
            for (const Path& p : kRatePaths)
                if (term == p.term)
                    ExpectShows(filled.Rate(i, c), p.shape, invoice.Value(p, rates[i]));
        }
}

// The totals below the breakdown and the lines, moved with the rows these needed.
void ExpectTotals(const Filled& filled, const Invoice& invoice) {
    for (const char* total : {"BT-109", "BT-110", "BT-112"})
        ExpectShows(filled.Named(einvoice_document::DocumentName(total)), Shape::Amount,
                    invoice.Value(*PathOf(total)));
}

struct OfficialCase {
    Host host;
    const char* file;
};

class OpensOfficialInstance : public ReceiveTest,
                              public ::testing::WithParamInterface<OfficialCase> {};

// Every term the new workbook names (its content controls, in Word) holds what the XML says
// (empty where it says nothing), in Word also in the footer (another story, which
// SelectContentControlsByTag may not reach); the lines and the VAT rates row by row (rows added
// beyond the template's); a number where a number belongs in Excel, in Word the text as Word
// shows it. The check says the invoice is valid; the file is archived once and the message
// says so.
TEST_P(OpensOfficialInstance, FillsEveryPlaceFromTheInvoice) {
    const Host& host = GetParam().host;
    const std::string path = Official(GetParam().file);
    const Invoice invoice(path);
    auto office = Started(host);
    ASSERT_TRUE(office);

    Open(*office, path);

    ASSERT_EQ(office->documents.size(), 2u);
    const fake::Document& doc = office->active();
    EXPECT_EQ(doc.properties.at(einvoice_document::kTemplateProperty).value,
              einvoice_document::kReceivingTemplate);
    const Filled filled(host.kind, doc);
    int checked = 0, in_footer = 0;
    for (const auto& [term, place] : filled.Terms()) {
        const Path* p = PathOf(term);
        ASSERT_TRUE(p) << place.where << ": this test has no path for " << term;
        ExpectShows(place, p->shape, invoice.Value(*p));
        ++checked;
        if (place.control && place.control->footer) ++in_footer;
    }
    EXPECT_GT(checked, 20);
    // Word's footer: the seller's name, address, tax numbers and bank.
    if (host.kind == Kind::Word) {
        EXPECT_GE(in_footer, 7);
    }

    ExpectRates(filled, invoice);
    const auto lines = invoice.Lines();
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> headers = filled.LineHeaders();
    for (size_t c = 0; c < headers.size(); ++c) {
        const einvoice_document::Term* term = einvoice_document::LineTermOfHeader(headers[c]);
        ASSERT_TRUE(term) << "column " << c << ": " << headers[c];
        for (const Path& p : kLinePaths)
            if (std::string(term->id) == p.term)
                for (size_t i = 0; i < lines.size(); ++i)
                    ExpectShows(filled.Line(i, c), p.shape, invoice.Value(p, lines[i]));
    }
    ExpectTotals(filled, invoice);

    const std::string verdict = TextOf(filled.Named(einvoice_document::kVerdictName));
    EXPECT_NE(verdict.find("E-Rechnung ohne Fehler"), std::string::npos) << verdict;
    EXPECT_EQ(Archived(), 1);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("Archiviert als Eingang/"), std::string::npos) << shown[0].text;
    EXPECT_EQ(boxes.file_dialogs(), std::vector<std::string>{"E-Rechnung öffnen"});
    EXPECT_EQ(office->DisconnectAddin(), S_OK);
}

std::vector<OfficialCase> OfficialCases() {
    std::vector<OfficialCase> cases;
    for (const Host& host : kHosts)
        for (const char* file : {"business-cases/standard/01.01a-INVOICE_uncefact.xml",
                                 // two VAT rates, 23 lines: more than the templates' rows
                                 "business-cases/standard/02.05a-INVOICE_ubl.xml",
                                 "business-cases/standard/03.01a-INVOICE_uncefact.xml"})
            cases.push_back({host, file});
    return cases;
}

// "Excel_01_01a": the host and the file's number.
std::string CaseName(const ::testing::TestParamInfo<OfficialCase>& param) {
    std::string name = param.param.host.name + std::string("_");
    for (const char* c = std::strrchr(param.param.file, '/') + 1; *c && *c != '-'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Official, OpensOfficialInstance, ::testing::ValuesIn(OfficialCases()),
                         CaseName);

class ReceiveInHost : public ReceiveTest, public ::testing::WithParamInterface<Host> {};

// The same bytes twice: two workbooks, one file archived; the second message says when the
// first archived it.
TEST_F(ReceiveTest, SameFileTwiceIsArchivedOnce) {
    const std::string path = Official("business-cases/standard/01.01a-INVOICE_ubl.xml");
    auto office = Started(kExcel);
    ASSERT_TRUE(office);

    Open(*office, path);
    Open(*office, path);

    EXPECT_EQ(office->documents.size(), 3u);
    EXPECT_EQ(Archived(), 1);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].text.find("Diese Datei wurde bereits am "), std::string::npos)
        << shown[1].text;
    EXPECT_NE(shown[1].text.find(" archiviert (Journal, Eintrag "), std::string::npos);
    EXPECT_EQ(office->DisconnectAddin(), S_OK);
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
    auto office = Started(kExcel);
    ASSERT_TRUE(office);

    Open(*office, path);

    ASSERT_EQ(office->documents.size(), 2u);
    const fake::Document& book = office->active();
    bool rule_found = false;
    for (int row = 2; const auto* rule = CellAt(book, "Pruefung_Befunde", row, 2); ++row)
        rule_found = rule_found || rule->text == "BR-CO-15";
    EXPECT_TRUE(rule_found);
    const auto* verdict = CellAt(book, "Pruefung_Ergebnis", 1, 1);
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->text.find("ohne Fehler"), std::string::npos) << verdict->text;
    ExpectCell(CellAt(book, "BT_112", 1, 1), Shape::Amount, wrong, "BT_112");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(office->DisconnectAddin(), S_OK);
}

// An invoice with more VAT rates than the template has rows: the breakdown grows by a row
// inside it, in Excel what stands below (the VAT total, the gross amount) moving down with it,
// in Word by Rows.Add.
TEST_P(ReceiveInHost, MoreRatesThanRowsGrowTheBreakdown) {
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
    auto office = Started(GetParam());
    ASSERT_TRUE(office);

    Open(*office, path);

    ASSERT_EQ(office->documents.size(), 2u);
    const Filled filled(GetParam().kind, office->active());
    ExpectRates(filled, invoice);
    ExpectTotals(filled, invoice);
    EXPECT_EQ(office->DisconnectAddin(), S_OK);
}

// A file Vexo cannot read opens nothing, archives nothing and says why in one German box.
TEST_P(ReceiveInHost, UnreadableFileOpensNothing) {
    TempFolder folder;
    const std::string path = folder.path() + "\\kaputt.xml";
    ASSERT_TRUE(files::ReplaceAtomically(path, "keine Rechnung"));
    auto office = Started(GetParam());
    ASSERT_TRUE(office);

    Open(*office, path);

    EXPECT_EQ(office->documents.size(), 1u);
    EXPECT_EQ(Archived(), 0);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown.back().text.find(path), std::string::npos) << shown.back().text;
    EXPECT_NE(shown.back().text.find("Es wurde nichts archiviert."), std::string::npos);
    EXPECT_EQ(office->DisconnectAddin(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ReceiveInHost, ::testing::ValuesIn(kHosts), HostName);

}  // namespace
}  // namespace vexo::testing

#endif  // VEXO_EINVOICE_DIR
