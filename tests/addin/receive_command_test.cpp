// "E-Rechnung öffnen...": official instances opened in the fake Excel and Word fill every place
// of the receiving template with what the invoice says, read here by an XPath table of the
// bindings (tests/addin/received_places) and not by Vexo's reader; a faulty invoice fills the
// check; the same file twice is archived once; a refusal opens nothing and keeps nothing.
#include <cmath>
#include <filesystem>
#include <sstream>

#include "document_terms.h"
#include "files.h"
#include "module_fixture.h"
#include "number_source.h"
#include "support/process.h"

#if defined(VEXO_RECEIVED_PLACES) && defined(VEXO_EINVOICE_DIR)

namespace vexo::testing {
namespace {

using Strings = std::vector<std::string>;

const std::string kSuite = std::string(VEXO_EINVOICE_DIR) + "/testsuite/business-cases/standard/";

std::vector<Strings> Rows(const std::string& text) {
    std::vector<Strings> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        Strings& row = rows.emplace_back();
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            row.push_back(line.substr(start, tab - start));
        row.push_back(line.substr(start));
    }
    return rows;
}

std::vector<Strings> Places(const std::string& mode, const std::string& path) {
    RunResult r = Run({VEXO_RECEIVED_PLACES, mode, path});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Rows(r.out);
}

// The lines' headings as the templates print them, and the term under each.
const std::map<std::string, std::string> kLineColumns = {
    {"Pos.", "BT-126"},     {"Bezeichnung", "BT-153"}, {"Menge", "BT-129"},
    {"Einheit", "BT-130"},  {"Einzelpreis", "BT-146"}, {"USt-Kategorie", "BT-151"},
    {"USt-Satz", "BT-152"}, {"Betrag", "BT-131"},
};

// The term a template's name or tag stands for: "BT_35", or the alias of document_terms.h.
std::string TermOf(const std::string& name) {
    if (name.rfind("BT_", 0) == 0) return "BT-" + name.substr(3);
    for (const einvoice_document::Term& t : einvoice_document::kTerms)
        if (name == t.alias) return t.id;
    return {};
}

// What the invoice says: "excel" and "word" forms of each term; lines and VAT rates by number.
struct Expected {
    std::map<std::string, std::pair<std::string, std::string>> top;
    std::map<int, std::map<std::string, std::pair<std::string, std::string>>> lines, rates;
};

Expected ExpectedOf(const std::string& invoice) {
    Expected e;
    for (const Strings& row : Places("invoice", invoice)) {
        if (row[0].rfind("BG-25:", 0) == 0)
            e.lines[std::stoi(row[0].substr(6))][row[1]] = {row[2], row[3]};
        else if (row[0].rfind("BG-23:", 0) == 0)
            e.rates[std::stoi(row[0].substr(6))][row[1]] = {row[2], row[3]};
        else
            e.top[row[0]] = {row[1], row[2]};
    }
    return e;
}

std::string Unmarked(std::string text) {
    while (!text.empty() && (text.back() == '\a' || text.back() == '\r')) text.pop_back();
    return text;
}

// Days from 1900-01-00 (Excel's count) to 1904-01-01.
constexpr double k1904Offset = 1462;

// A cell holds the "excel" form: "n:<number>" a number, "d:<serial>" a date of the 1900 date
// system (the workbook's, `date1904`), "t:<text>" a text, "" nothing.
void ExpectCell(const SheetCell& cell, const std::string& want, const std::string& where,
                bool date1904) {
    if (want.empty()) {
        EXPECT_EQ(cell.kind, SheetCell::Kind::Empty) << where << ": " << cell.value;
    } else if (want.rfind("n:", 0) == 0 || want.rfind("d:", 0) == 0) {
        double number = std::stod(want.substr(2));
        if (want[0] == 'd' && date1904) number -= k1904Offset;
        EXPECT_EQ(cell.kind, SheetCell::Kind::Number) << where;
        EXPECT_NEAR(cell.number, number, 1e-9) << where;
    } else {
        EXPECT_EQ(cell.kind, SheetCell::Kind::Text) << where;
        EXPECT_EQ(cell.value, want.substr(2)) << where;
    }
}

class OpenEInvoiceTest : public ModuleTest {
protected:
    OpenEInvoiceTest() {
        host.version = "16.0";
        host.has_active_document = false;  // Office shows none before the new one
        host.on_new_document = [this](const std::string& path) { LayOut(path); };
    }

    // The new workbook or document: the template's places, all empty.
    void LayOut(const std::string& path) {
        host.has_active_document = true;
        for (const Strings& row : Places("template", path)) {
            if (row[0] == "control") {
                host.controls[row[1]].emplace_back();
            } else if (row[0] == "table") {
                WordTable& table = host.tables[row[1]];
                table.where = row[1];
                Strings head;
                std::istringstream cells(row[3]);
                for (std::string c; std::getline(cells, c, '|');) head.push_back(c + "\r\a");
                table.rows.assign(std::stoul(row[2]), Strings(head.size(), "\r\a"));
                table.rows[0] = head;
            } else {
                auto& cells = host.names[row[0]];
                cells.assign(std::stoul(row[1]), std::vector<SheetCell>(std::stoul(row[2])));
                std::istringstream heads(row.size() > 3 ? row[3] : "");
                int c = 0;
                for (std::string h; std::getline(heads, h, '|'); ++c)
                    if (!h.empty()) cells[0][c] = SheetCell{SheetCell::Kind::Text, 0, h, h, ""};
            }
        }
    }

    void Open(TadxOfficeHostApp kind, const std::string& file) {
        if (!module) Start(kind).SetTemplateFolder(VEXO_TEMPLATES_DIR);
        ui.picked_file = file;
        module->acOpenEInvoiceExecute();
    }

    std::vector<journal::Entry> Archived() { return OpenNumberSource()->IncomingOnRecord(); }

    // The check's rows as the document holds them: Excel the findings' range, Word its table.
    std::vector<Strings> Findings() {
        std::vector<Strings> rows;
        if (auto it = host.names.find(einvoice_document::kFindingsName); it != host.names.end()) {
            for (size_t r = 1; r < it->second.size(); ++r) {
                Strings row;
                for (const SheetCell& c : it->second[r]) row.push_back(c.value);
                if (!row[0].empty()) rows.push_back(row);
            }
        } else if (auto t = host.tables.find(einvoice_document::kFindingsName);
                   t != host.tables.end()) {
            for (size_t r = 1; r < t->second.rows.size(); ++r) {
                Strings row;
                for (const std::string& c : t->second.rows[r]) row.push_back(Unmarked(c));
                if (!row[0].empty()) rows.push_back(row);
            }
        }
        return rows;
    }
    std::string Verdict() {
        if (auto it = host.names.find(einvoice_document::kVerdictName); it != host.names.end())
            return it->second[0][0].value;
        auto c = host.controls.find(einvoice_document::kVerdictName);
        return c == host.controls.end() ? "" : c->second.at(0);
    }
};

struct OfficialCase {
    const char* name;
    TadxOfficeHostApp kind;
    const char* file;
    bool date1904 = false;  // the workbook counts its dates from 1904
};

const OfficialCase kOfficial[] = {
    {"ExcelCii", ohaExcel, "01.01a-INVOICE_uncefact.xml"},
    {"ExcelUbl", ohaExcel, "01.01a-INVOICE_ubl.xml"},
    // More lines than the template's 20 rows: the range grows.
    {"ExcelManyLinesCii", ohaExcel, "02.05a-INVOICE_uncefact.xml"},
    {"ExcelBuyerAndDeliveryUbl", ohaExcel, "01.05a-INVOICE_ubl.xml"},
    {"Excel1904Cii", ohaExcel, "01.05a-INVOICE_uncefact.xml", true},
    {"WordCii", ohaWord, "01.01a-INVOICE_uncefact.xml"},
    {"WordUbl", ohaWord, "01.01a-INVOICE_ubl.xml"},
    // More lines than the table's rows: rows are added.
    {"WordManyLinesUbl", ohaWord, "02.05a-INVOICE_ubl.xml"},
    {"WordBuyerAndDeliveryCii", ohaWord, "01.05a-INVOICE_uncefact.xml"},
};

class OfficialInstanceTest : public OpenEInvoiceTest,
                             public ::testing::WithParamInterface<OfficialCase> {};

TEST_P(OfficialInstanceTest, FillsEveryPlaceWithWhatTheInvoiceSays) {
    const OfficialCase& c = GetParam();
    const Expected want = ExpectedOf(kSuite + c.file);
    host.date1904 = c.date1904;
    Open(c.kind, kSuite + c.file);
    ASSERT_TRUE(ui.errors.empty()) << ui.errors[0];
    ASSERT_EQ(host.made_from.size(), 1u) << (platform.messages.empty() ? "" : platform.messages[0]);
    EXPECT_EQ(host.made_from[0], std::string(VEXO_TEMPLATES_DIR) + "/" +
                                     (c.kind == ohaExcel ? "Vexo-Eingangsrechnung.xltx"
                                                         : "Vexo-Eingangsrechnung.dotx"));

    auto top = [&](const std::string& term, bool word) {
        auto it = want.top.find(term);
        return it == want.top.end() ? std::string() : word ? it->second.second : it->second.first;
    };
    int places = 0;
    if (c.kind == ohaExcel) {
        for (const auto& [name, cells] : host.names) {
            std::string term = TermOf(name);
            if (term.empty()) continue;
            ExpectCell(cells[0][0], top(term, false), name, c.date1904);
            ++places;
        }
        const auto& lines = host.names.at(einvoice_document::kLinesName);
        ASSERT_GE(lines.size(), want.lines.size() + 1);
        for (size_t col = 0; col < lines[0].size(); ++col) {
            const std::string& term = kLineColumns.at(lines[0][col].value);
            for (size_t r = 1; r < lines.size(); ++r) {
                auto line = want.lines.find(static_cast<int>(r));
                std::string cell;
                if (line != want.lines.end() && line->second.count(term))
                    cell = line->second.at(term).first;
                ExpectCell(lines[r][col], cell, "Zeile " + std::to_string(r) + " " + term,
                           c.date1904);
            }
        }
    } else {
        for (const auto& [tag, texts] : host.controls) {
            std::string term = TermOf(tag);
            if (term.empty()) continue;
            for (const std::string& text : texts) EXPECT_EQ(text, top(term, true)) << tag;
            ++places;
        }
        const WordTable& table = host.tables.at(einvoice_document::kLinesName);
        ASSERT_GE(table.rows.size(), want.lines.size() + 1);
        for (size_t col = 0; col < table.rows[0].size(); ++col) {
            const std::string& term = kLineColumns.at(Unmarked(table.rows[0][col]));
            for (size_t r = 1; r < table.rows.size(); ++r) {
                auto line = want.lines.find(static_cast<int>(r));
                std::string text;
                if (line != want.lines.end() && line->second.count(term))
                    text = line->second.at(term).second;
                EXPECT_EQ(Unmarked(table.rows[r][col]), text) << "Zeile " << r << " " << term;
            }
        }
        // The VAT breakdown: below its header a row per rate, no row beyond.
        const WordTable& rates = host.tables.at(einvoice_document::kVatBreakdownName);
        ASSERT_EQ(rates.rows.size(), want.rates.size() + 1);
        for (size_t r = 1; r < rates.rows.size(); ++r)
            for (size_t col = 0; col < std::size(einvoice_document::kVatBreakdownColumns); ++col) {
                const std::string term = einvoice_document::kVatBreakdownColumns[col];
                const auto& rate = want.rates.at(static_cast<int>(r));
                EXPECT_EQ(Unmarked(rates.rows[r][col]),
                          rate.count(term) ? rate.at(term).second : std::string())
                    << "Satz " << r << " " << term;
            }
    }
    EXPECT_GT(places, 20);
    // An official valid instance: no error among the findings, and the verdict says so.
    for (const Strings& f : Findings()) EXPECT_NE(f[0], "Fehler") << f[1] << " " << f[3];
    EXPECT_NE(Verdict().find("E-Rechnung ohne Fehler"), std::string::npos) << Verdict();
    ASSERT_EQ(Archived().size(), 1u);
    EXPECT_EQ(Archived()[0].number, top("BT-1", false).substr(2));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].find("Archiviert als Eingang/"), std::string::npos)
        << platform.messages[0];
}

INSTANTIATE_TEST_SUITE_P(Suite, OfficialInstanceTest, ::testing::ValuesIn(kOfficial), CaseName());

// A total that disagrees with the lines: the rules' error in the check, the verdict says so,
// and the invoice is shown and kept all the same.
TEST_F(OpenEInvoiceTest, FaultyInvoiceFillsTheCheck) {
    for (TadxOfficeHostApp kind : {ohaExcel, ohaWord}) {
        std::string xml;
        ASSERT_EQ(files::ReadAll(kSuite + "01.01a-INVOICE_uncefact.xml", xml),
                  files::ReadResult::Read);
        const std::string grand = "<ram:GrandTotalAmount>336.9</ram:GrandTotalAmount>";
        ASSERT_NE(xml.find(grand), std::string::npos);
        xml.replace(xml.find(grand), grand.size(),
                    "<ram:GrandTotalAmount>346.90</ram:GrandTotalAmount>");
        const std::string faulty = platform.app_data + "/falsch.xml";
        ASSERT_TRUE(files::CreateDirectories(platform.app_data));
        ASSERT_TRUE(files::ReplaceAtomically(faulty, xml));

        module.reset();
        host = FakeOfficeHost();
        host.version = "16.0";
        host.on_new_document = [this](const std::string& path) { LayOut(path); };
        Open(kind, faulty);
        ASSERT_EQ(host.made_from.size(), 1u);
        std::vector<Strings> findings = Findings();
        bool total_rule = false;
        for (const Strings& f : findings) {
            ASSERT_EQ(f.size(), 4u);
            total_rule = total_rule || (f[0] == "Fehler" && f[1] == "BR-CO-15" &&
                                        f[2].rfind("BT-112 ", 0) == 0 && !f[3].empty());
        }
        EXPECT_TRUE(total_rule) << findings.size();
        EXPECT_NE(Verdict().find("Geschäftsregelfehler"), std::string::npos) << Verdict();
    }
    // The same bytes opened in both hosts: kept once.
    EXPECT_EQ(Archived().size(), 1u);
}

TEST_F(OpenEInvoiceTest, TheSameFileTwiceIsShownTwiceAndArchivedOnce) {
    Open(ohaExcel, kSuite + "01.01a-INVOICE_ubl.xml");
    Open(ohaExcel, kSuite + "01.01a-INVOICE_ubl.xml");
    EXPECT_EQ(host.made_from.size(), 2u);
    EXPECT_EQ(Archived().size(), 1u);
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_NE(platform.messages[1].find("bereits am"), std::string::npos) << platform.messages[1];
    EXPECT_NE(platform.messages[1].find("Ergebnis: "), std::string::npos);
}

struct OpenRefusalCase {
    const char* name;
    const char* file;  // written into the data folder's parent; nullptr: none
    const char* content;
    const char* version;
    bool templates;       // the template folder there
    const char* message;  // a part of the one message
};

const OpenRefusalCase kOpenRefusals[] = {
    {"NotXml", "rechnung.xml", "Sehr geehrte Damen und Herren,", "16.0", true, "nichts archiviert"},
    {"OtherXml", "liste.xml", "<?xml version=\"1.0\"?><Liste/>", "16.0", true, "nichts archiviert"},
    {"Entity", "boese.xml", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>",
     "16.0", true, "nichts archiviert"},
    {"Missing", nullptr, nullptr, "16.0", true, "gibt es nicht"},
    {"NoTemplate", "01.01a-INVOICE_ubl.xml", nullptr, "16.0", false, "Die Vorlage"},
    {"Word2003", "01.01a-INVOICE_ubl.xml", nullptr, "11.0", true, "Word 2003"},
};

class OpenRefusalTest : public OpenEInvoiceTest,
                        public ::testing::WithParamInterface<OpenRefusalCase> {};

TEST_P(OpenRefusalTest, OpensNothingAndKeepsNothing) {
    const OpenRefusalCase& c = GetParam();
    std::string path = platform.app_data + "/" + (c.file ? c.file : "fehlt.xml");
    ASSERT_TRUE(files::CreateDirectories(platform.app_data));
    if (c.content) {
        ASSERT_TRUE(files::ReplaceAtomically(path, c.content));
    }
    if (c.file && !c.content) path = kSuite + c.file;
    host.version = c.version;
    Start(std::string(c.version) == "11.0" ? ohaWord : ohaExcel)
        .SetTemplateFolder(c.templates ? VEXO_TEMPLATES_DIR : platform.app_data + "/Vorlagen");
    ui.picked_file = path;
    module->acOpenEInvoiceExecute();
    EXPECT_TRUE(host.made_from.empty());
    EXPECT_TRUE(Archived().empty());
    EXPECT_TRUE(ui.errors.empty());
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].find(c.message), std::string::npos) << platform.messages[0];
}

INSTANTIATE_TEST_SUITE_P(Refused, OpenRefusalTest, ::testing::ValuesIn(kOpenRefusals), CaseName());

TEST_F(OpenEInvoiceTest, CancelledDialogDoesNothing) {
    Start(ohaWord).SetTemplateFolder(VEXO_TEMPLATES_DIR);
    module->acOpenEInvoiceExecute();
    EXPECT_EQ(ui.file_dialogs, 1);
    EXPECT_TRUE(host.made_from.empty());
    EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace vexo::testing

#endif

#include "received_document.h"

namespace vexo::testing {
namespace {

// A value's text in a received Word document follows its term's kind in the term table: money
// (amounts and prices) with the cents at least, a price keeping its further decimals.
TEST(WordValueText, FollowsTheKindOfTheTerm) {
    struct Case {
        const char *term, *value, *currency, *shown;
    };
    const Case cases[] = {
        {"BT-112", "1234.5", "EUR", "1.234,50 \xE2\x82\xAC"},
        {"BT-112", "-0.5", "", "-0,50 \xE2\x82\xAC"},
        {"BT-117", "1234567.89", "USD", "1.234.567,89 USD"},
        {"BT-146", "24.4", "EUR", "24,40 \xE2\x82\xAC"},
        {"BT-146", "0.1275", "EUR", "0,1275 \xE2\x82\xAC"},
        {"BT-148", "1500", "CHF", "1.500,00 CHF"},
        {"BT-129", "2.5", "EUR", "2,5"},
        {"BT-129", "1000", "EUR", "1.000"},
        {"BT-119", "19", "EUR", "19 %"},
        {"BT-152", "7.5", "EUR", "7,5 %"},
        {"BT-2", "2018-04-13", "EUR", "13.04.2018"},
        {"BT-1", "RE-1.5", "EUR", "RE-1.5"},
        {"BT-46", "1000.00", "EUR", "1000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(einvoice_document::WordValueText(c.term, c.value, c.currency), c.shown)
            << c.term << " " << c.value;
}

}  // namespace
}  // namespace vexo::testing
