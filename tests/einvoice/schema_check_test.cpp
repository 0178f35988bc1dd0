// The native schema check against xmllint --schema, which the official verdict runs: the
// official suite valid, faulty copies made here judged alike, and the generated table in step
// with the official XSDs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "matrix.h"
#include "schema_check.h"
#include "xml_document.h"

namespace vexo::einvoice {
namespace {

namespace fs = std::filesystem;
using xml::Element;

const fs::path kShared = VEXO_EINVOICE_DIR;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<fs::path> SuiteFiles() {
    std::vector<fs::path> files;
    if (!fs::exists(kShared / "testsuite")) return files;
    for (const auto& entry : fs::recursive_directory_iterator(kShared / "testsuite")) {
        if (entry.path().extension() == ".xml") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<SchemaFinding> Check(const std::string& bytes) {
    const xml::ParseResult parsed = xml::Parse(bytes);
    EXPECT_TRUE(parsed.document) << parsed.error;
    return parsed.document ? CheckSchema(*parsed.document) : std::vector<SchemaFinding>{};
}

#ifndef _WIN32
std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        const int result = pclose(pipe);
        if (status) *status = result;
    }
    return output;
}
#endif

TEST(SchemaCheck, GeneratedTableMatchesTheOfficialSchemas) {
#ifdef _WIN32
    GTEST_SKIP() << "the generator runs natively";
#else
    if (!fs::exists(kShared / "artefacts")) GTEST_SKIP() << "no " << kShared / "artefacts";
    const fs::path fresh = fs::temp_directory_path() / "vexo-schema-tables.inc";
    int status = -1;
    const std::string output =
        RunCommand("python3 '" + std::string(VEXO_SOURCE_DIR) + "/scripts/einvoice-schema' '" +
                       (kShared / "artefacts").string() + "' '" + fresh.string() + "'",
                   &status);
    ASSERT_EQ(status, 0) << output;
    const std::string committed =
        ReadFile(fs::path(VEXO_SOURCE_DIR) / "core" / "einvoice" / "schema_tables.inc");
    EXPECT_TRUE(ReadFile(fresh) == committed)
        << "core/einvoice/schema_tables.inc is stale: run scripts/einvoice-schema";
    fs::remove(fresh);
#endif
}

TEST(SchemaCheck, FindsTheOfficialSuiteValid) {
    const std::vector<fs::path> files = SuiteFiles();
    if (files.empty()) GTEST_SKIP() << "no official suite";
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        for (const SchemaFinding& finding : Check(ReadFile(file)))
            ADD_FAILURE() << finding.line << ": " << finding.text;
    }
}

// What Vexo writes itself, in every profile and syntax (credit notes as UBL CreditNote), passes:
// the matrix and whatever Vexo accepts of randomly drawn invoices.
TEST(SchemaCheck, FindsWhatVexoWritesValid) {
    std::vector<testing::MatrixCase> cases = testing::Matrix();
    for (testing::MatrixCase& drawn : testing::RandomInvoices(200, 31)) cases.push_back(drawn);
    size_t written = 0;
    for (const testing::MatrixCase& c : cases) {
        for (const testing::Target& target : testing::kTargets) {
            const Prepared prepared = Prepare(c.json, {}, target.profile, target.syntax);
            if (!prepared.Ok()) continue;
            SCOPED_TRACE(c.name + " " + target.name);
            ++written;
            for (const SchemaFinding& finding : Check(prepared.Xml("RE-2026-0001", "2026-12-13")))
                ADD_FAILURE() << finding.line << ": " << finding.text;
        }
    }
    EXPECT_GT(written, cases.size());  // the matrix itself is written in every target
}

// What a user reads: the element as written, the line, what is wrong and what was expected.
struct Message {
    const char* name;
    const char* from;  // replaced once in the official minimal UBL case
    const char* to;
    uint32_t line;
    const char* text;
};
const Message kMessages[] = {
    {"Missing", "<cbc:IssueDate>2018-04-13</cbc:IssueDate>", "", 7,
     "<cbc:DueDate> ist in <Invoice> an dieser Stelle nicht erlaubt; erwartet wird eines von "
     "<cbc:CopyIndicator>, <cbc:UUID> oder <cbc:IssueDate>."},
    {"MissingAtTheEnd", "<cbc:PayableAmount currencyID=\"EUR\">4743.75</cbc:PayableAmount>", "", 70,
     "In <cac:LegalMonetaryTotal> fehlt <cbc:PayableAmount>."},
    {"ImpossibleDate", "2018-04-13</cbc:IssueDate>", "2018-02-29</cbc:IssueDate>", 6,
     "Der Wert „2018-02-29“ von <cbc:IssueDate> ist kein gültiges Datum (JJJJ-MM-TT)."},
    {"Decimal", ">4743.75</cbc:PayableAmount>", ">4.743,75</cbc:PayableAmount>", 74,
     "Der Wert „4.743,75“ von <cbc:PayableAmount> ist keine Dezimalzahl (etwa 1234.56)."},
    {"RequiredAttribute", "<cbc:TaxAmount currencyID=\"EUR\">", "<cbc:TaxAmount>", 56,
     "An <cbc:TaxAmount> fehlt das Attribut „currencyID“."},
    {"UnknownAttribute", "<cbc:ID>1234567</cbc:ID>", "<cbc:ID nummer=\"1\">1234567</cbc:ID>", 5,
     "Das Attribut „nummer“ ist an <cbc:ID> nicht erlaubt."},
    {"Text", "<cac:PayeeFinancialAccount>", "<cac:PayeeFinancialAccount>DE79", 51,
     "<cac:PayeeFinancialAccount> darf keinen Text enthalten, nur Unterelemente (gefunden: "
     "„DE79“)."},
    {"ChildInValue", "<cbc:Name>Tim Tester</cbc:Name>", "<cbc:Name><cbc:ID>1</cbc:ID></cbc:Name>",
     28, "<cbc:ID> ist in <cbc:Name> nicht erlaubt: <cbc:Name> enthält nur einen Wert."},
};

TEST(SchemaCheck, SaysWhatIsWrongAndWhere) {
    const fs::path file = kShared / "testsuite/technical-cases/cius/01.05_minimal_test_ubl.xml";
    if (!fs::exists(file)) GTEST_SKIP() << "no " << file;
    const std::string valid = ReadFile(file);
    for (const Message& message : kMessages) {
        SCOPED_TRACE(message.name);
        std::string faulty = valid;
        const size_t at = faulty.find(message.from);
        ASSERT_NE(at, std::string::npos);
        faulty.replace(at, std::string(message.from).size(), message.to);
        const std::vector<SchemaFinding> findings = Check(faulty);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].rule, "XSD");
        EXPECT_EQ(findings[0].line, message.line);
        EXPECT_EQ(findings[0].text, message.text);
    }
}

// A file of many faults is judged without as many messages: here 200,000 empty invoice lines.
TEST(SchemaCheck, StopsListingAfterAThousandFindings) {
    const fs::path file = kShared / "testsuite/technical-cases/cius/01.05_minimal_test_ubl.xml";
    if (!fs::exists(file)) GTEST_SKIP() << "no " << file;
    std::string bytes = ReadFile(file);
    std::string lines;
    for (int i = 0; i < 200000; ++i) lines += "<cac:InvoiceLine/>";
    bytes.insert(bytes.find("<cac:InvoiceLine>"), lines);
    const std::vector<SchemaFinding> findings = Check(bytes);
    ASSERT_EQ(findings.size(), 1001u);
    EXPECT_EQ(findings.front().text, "In <cac:InvoiceLine> fehlt <cbc:ID>.");
    EXPECT_NE(findings.back().text.find("nicht aufgeführt"), std::string::npos);
}

TEST(SchemaCheck, NamesAnUnknownRoot) {
    const std::vector<SchemaFinding> findings =
        Check("<Order xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Order-2\"/>");
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].rule, "XSD");
    EXPECT_EQ(findings[0].line, 1u);
    EXPECT_NE(findings[0].text.find("<Order>"), std::string::npos) << findings[0].text;
}

// A faulty copy: the first element of a local name (document order) changed one way.
enum class Action {
    Drop,
    Duplicate,
    MoveDown,
    InsertBefore,
    InsertAfter,
    SetText,
    SetXml,
    SetAttribute,
    DropAttribute,
    Rename
};
struct Edit {
    const char* name;
    const char* local;  // the element edited
    Action action;
    const char* value = "";  // text, attribute name=value, inserted XML or new name
};

struct Writer {
    const Edit* edit = nullptr;
    bool credit_note = false;  // a UBL invoice written as a credit note
    bool applied = false;

    static void Escape(std::string& out, std::string_view text, bool attribute) {
        for (char c : text) {
            if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else if (c == '"' && attribute)
                out += "&quot;";
            else if (c == '\r')
                out += "&#13;";
            else
                out += c;
        }
    }

    std::string QName(const Element& e, bool root) const {
        std::string local = e.local;
        if (credit_note) {
            static const std::map<std::string, std::string> kRenamed = {
                {"Invoice", "CreditNote"},
                {"InvoiceTypeCode", "CreditNoteTypeCode"},
                {"InvoiceLine", "CreditNoteLine"},
                {"InvoicedQuantity", "CreditedQuantity"}};
            if (auto it = kRenamed.find(local);
                it != kRenamed.end() && (local != "Invoice" || root))
                local = it->second;
        }
        return e.prefix.empty() ? local : e.prefix + ":" + local;
    }

    bool Targets(const Element& e) const {
        return edit != nullptr && !applied && e.local == edit->local;
    }

    void Write(const Element& e, std::string& out, bool root = false) {
        if (credit_note && e.local == "DueDate" && e.parent && !e.parent->parent) return;
        const bool target = Targets(e);
        if (target) applied = true;
        if (target && edit->action == Action::Drop) return;
        if (target && edit->action == Action::InsertBefore) out += edit->value;
        std::string name = QName(e, root);
        if (target && edit->action == Action::Rename) name = edit->value;
        out += "<" + name;
        for (const auto& [prefix, uri] : e.namespace_declarations) {
            std::string value = uri;
            if (credit_note && root && value.find(":Invoice-2") != std::string::npos)
                value.replace(value.find(":Invoice-2"), 10, ":CreditNote-2");
            out += prefix.empty() ? " xmlns=\"" : " xmlns:" + prefix + "=\"";
            Escape(out, value, true);
            out += "\"";
        }
        if (target && edit->action == Action::Rename) out += " xmlns:bad=\"urn:vexo:unbekannt\"";
        const std::string_view attribute_edit = edit ? edit->value : "";
        // Dropped, or replaced by the one set.
        const std::string dropped(attribute_edit.substr(0, attribute_edit.find('=')));
        for (const xml::Attribute& a : e.attributes) {
            if (target &&
                (edit->action == Action::DropAttribute || edit->action == Action::SetAttribute) &&
                a.local == dropped)
                continue;
            if (!a.ns.empty()) continue;  // none in the suite but xsi's, left out
            out += " " + a.local + "=\"";
            Escape(out, a.value, true);
            out += "\"";
        }
        if (target && edit->action == Action::SetAttribute) out += std::string(" ") + edit->value;
        out += ">";
        if (target && edit->action == Action::SetText) {
            Escape(out, edit->value, false);
        } else if (target && edit->action == Action::SetXml) {
            out += edit->value;
        } else {
            size_t at = 0;
            for (size_t i = 0; i < e.children.size(); ++i) {
                const Element* child = e.children[i];
                Escape(out, std::string_view(e.text).substr(at, child->text_offset - at), false);
                at = child->text_offset;
                // Moved down: written after its next sibling.
                if (Targets(*child) && edit->action == Action::MoveDown &&
                    i + 1 < e.children.size()) {
                    applied = true;
                    const Edit* held = edit;
                    edit = nullptr;
                    Write(*e.children[i + 1], out);
                    Write(*child, out);
                    edit = held;
                    ++i;
                    continue;
                }
                Write(*child, out);
            }
            Escape(out, std::string_view(e.text).substr(at), false);
        }
        out += "</" + name + ">";
        if (target && edit->action == Action::Duplicate) {
            const Edit* held = edit;
            edit = nullptr;
            Write(e, out);
            edit = held;
        }
        if (target && edit->action == Action::InsertAfter) out += edit->value;
    }
};

// What each syntax's copies get wrong; an edit whose element a file lacks makes no copy.
#define XSI "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
const Edit kCiiEdits[] = {
    {"DropRequired", "ExchangedDocument", Action::Drop},
    {"DropRequiredLeaf", "TypeCode", Action::Drop},
    {"DropOptional", "BuyerReference", Action::Drop},
    {"OutOfOrder", "ExchangedDocumentContext", Action::MoveDown},
    {"OutOfOrderInLine", "AssociatedDocumentLineDocument", Action::MoveDown},
    {"DuplicateSingle", "TypeCode", Action::Duplicate},
    {"DuplicateRepeatable", "IncludedNote", Action::Duplicate},
    {"UnknownElement", "TypeCode", Action::InsertAfter, "<ram:Unbekannt>1</ram:Unbekannt>"},
    {"WrongNamespace", "SellerTradeParty", Action::Rename, "bad:SellerTradeParty"},
    {"BadDecimal", "DuePayableAmount", Action::SetText, "12,50"},
    {"EmptyDecimal", "GrandTotalAmount", Action::SetText, ""},
    {"DecimalWithSpaces", "TaxBasisTotalAmount", Action::SetText, "  100.00\n"},
    {"BadBoolean", "Indicator", Action::SetText, "ja"},
    {"ImpossibleDateString", "DateTimeString", Action::SetText, "20250230"},
    {"EmptyToken", "TypeCode", Action::SetText, ""},
    {"TextInContent", "ExchangedDocument", Action::SetText, "Text"},
    {"AttributeNotAllowed", "TypeCode", Action::SetAttribute, "farbe=\"rot\""},
    {"UnitCodeTooLong", "BilledQuantity", Action::SetAttribute, "unitCode=\"ABCD\""},
    {"FormatAttribute", "DateTimeString", Action::DropAttribute, "format"},
    // The date's choice: a formatted string or an xsd:dateTime, exactly one.
    {"ChoiceOtherBranch", "IssueDateTime", Action::SetXml,
     "<udt:DateTime>2025-01-01T10:00:00</udt:DateTime>"},
    {"ChoiceOtherBranchBadValue", "IssueDateTime", Action::SetXml,
     "<udt:DateTime>2025-01-01</udt:DateTime>"},
    {"ChoiceBothBranches", "DateTimeString", Action::InsertAfter,
     "<udt:DateTime>2025-01-01T10:00:00</udt:DateTime>"},
    {"ChoiceNoBranch", "IssueDateTime", Action::SetXml, ""},
    {"FixedAttribute", "TypeCode", Action::SetAttribute, "listID=\"1001\""},
    {"FixedAttributeWithSpaces", "TypeCode", Action::SetAttribute, "listID=\" 1001 \""},
    {"FixedAttributeOther", "TypeCode", Action::SetAttribute, "listID=\"1002\""},
    // XML Schema's own attributes: xsi:type may name the declared type only, exactly.
    {"XsiTypeDeclared", "ID", Action::SetAttribute, XSI "xsi:type=\"udt:IDType\""},
    {"XsiTypeOnGroup", "ExchangedDocument", Action::SetAttribute,
     XSI "xsi:type=\"ram:ExchangedDocumentType\""},
    {"XsiTypeOnRoot", "CrossIndustryInvoice", Action::SetAttribute,
     XSI "xsi:type=\"rsm:CrossIndustryInvoiceType\""},
    {"XsiTypeOther", "ID", Action::SetAttribute, XSI "xsi:type=\"udt:TextType\""},
    {"XsiTypeBuiltin", "ID", Action::SetAttribute,
     XSI "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"xs:string\""},
    {"XsiTypeUnboundPrefix", "ID", Action::SetAttribute, XSI "xsi:type=\"zz:IDType\""},
    {"XsiTypeNoPrefix", "ID", Action::SetAttribute, XSI "xsi:type=\"IDType\""},
    {"XsiTypeWithBlanks", "ID", Action::SetAttribute, XSI "xsi:type=\" udt:IDType \""},
    {"XsiNil", "ID", Action::SetAttribute, XSI "xsi:nil=\"false\""},
    {"XsiSchemaLocation", "CrossIndustryInvoice", Action::SetAttribute,
     XSI "xsi:schemaLocation=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100 "
         "CII.xsd\""},
    {"XsiUnknown", "ID", Action::SetAttribute, XSI "xsi:farbe=\"rot\""},
};
#define EXTENSION(content)                                                                    \
    "<ext:UBLExtensions "                                                                     \
    "xmlns:ext=\"urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2\">" \
    "<ext:UBLExtension><ext:ExtensionContent>" content                                        \
    "</ext:ExtensionContent></ext:UBLExtension></ext:UBLExtensions>"
const Edit kUblEdits[] = {
    {"DropRequired", "IssueDate", Action::Drop},
    {"DropRequiredGroup", "AccountingSupplierParty", Action::Drop},
    {"DropOptional", "BuyerReference", Action::Drop},
    {"OutOfOrder", "IssueDate", Action::MoveDown},
    {"OutOfOrderParty", "AccountingSupplierParty", Action::MoveDown},
    {"DuplicateSingle", "IssueDate", Action::Duplicate},
    {"DuplicateSingleGroup", "LegalMonetaryTotal", Action::Duplicate},
    {"DuplicateRepeatable", "Note", Action::Duplicate},
    {"UnknownElement", "IssueDate", Action::InsertAfter, "<cbc:Unbekannt>1</cbc:Unbekannt>"},
    {"WrongNamespace", "AccountingCustomerParty", Action::Rename, "bad:AccountingCustomerParty"},
    {"ImpossibleDate", "IssueDate", Action::SetText, "2025-02-30"},
    {"LeapDay", "IssueDate", Action::SetText, "2024-02-29"},
    {"DateWithoutDashes", "IssueDate", Action::SetText, "20250101"},
    {"DateWithZone", "IssueDate", Action::SetText, "2025-01-01+01:00"},
    {"DateWithSpaces", "IssueDate", Action::SetText, " 2025-01-01 "},
    {"DateTimeForDate", "IssueDate", Action::SetText, "2025-01-01T10:00:00"},
    {"BooleanWithSpaces", "ChargeIndicator", Action::SetText, "\ntrue "},
    {"CurrencyWithSpaces", "PayableAmount", Action::SetAttribute, "currencyID=\" EUR \""},
    {"EmptyDate", "IssueDate", Action::SetText, ""},
    {"BadDecimal", "PayableAmount", Action::SetText, "1e3"},
    {"DecimalWithoutDigitsAfterPoint", "PayableAmount", Action::SetText, "12."},
    {"DecimalSigned", "PayableAmount", Action::SetText, "+12.00"},
    {"DecimalPointOnly", "PayableAmount", Action::SetText, "."},
    {"BadBoolean", "ChargeIndicator", Action::SetText, "yes"},
    {"BooleanDigit", "ChargeIndicator", Action::SetText, "0"},
    {"RequiredAttributeMissing", "PayableAmount", Action::DropAttribute, "currencyID"},
    {"AttributeNotAllowed", "IssueDate", Action::SetAttribute, "format=\"102\""},
    {"OptionalAttribute", "ID", Action::SetAttribute, "schemeID=\"0088\""},
    {"TextInContent", "AccountingSupplierParty", Action::SetText, "Text"},
    {"ChildInValue", "Note", Action::SetXml, "<cbc:ID>1</cbc:ID>"},
    {"BadBase64", "EmbeddedDocumentBinaryObject", Action::SetText, "QUJD="},
    {"Base64WithBreaks", "EmbeddedDocumentBinaryObject", Action::SetText, "QUJD\nREVG"},
    {"EmptyRequiredGroup", "LegalMonetaryTotal", Action::SetText, ""},
    // Extension content: any one element of another namespace, checked where the schema
    // declares it.
    {"ExtensionForeign", "CustomizationID", Action::InsertBefore,
     EXTENSION("<x:Frei xmlns:x=\"urn:vexo:frei\"><x:Was>1</x:Was></x:Frei>")},
    {"ExtensionEmpty", "CustomizationID", Action::InsertBefore, EXTENSION("")},
    {"ExtensionTwoElements", "CustomizationID", Action::InsertBefore,
     EXTENSION("<x:A xmlns:x=\"urn:vexo:frei\"/><x:B xmlns:x=\"urn:vexo:frei\"/>")},
    {"ExtensionDeclaredValid", "CustomizationID", Action::InsertBefore,
     EXTENSION("<cbc:IssueDate>2025-01-01</cbc:IssueDate>")},
    {"ExtensionDeclaredInvalid", "CustomizationID", Action::InsertBefore,
     EXTENSION("<cbc:IssueDate>gestern</cbc:IssueDate>")},
    {"ExtensionDeclaredBelowForeign", "CustomizationID", Action::InsertBefore,
     EXTENSION(
         "<x:Frei xmlns:x=\"urn:vexo:frei\"><cbc:IssueDate>gestern</cbc:IssueDate></x:Frei>")},
    {"XsiTypeDeclared", "ID", Action::SetAttribute, XSI "xsi:type=\"cbc:IDType\""},
    {"XsiTypeOnRoot", "Invoice", Action::SetAttribute, XSI "xsi:type=\"InvoiceType\""},
    {"XsiTypeBase", "ID", Action::SetAttribute,
     XSI "xmlns:udt=\"urn:oasis:names:specification:ubl:schema:xsd:UnqualifiedDataTypes-2\" "
         "xsi:type=\"udt:IdentifierType\""},
    {"XsiTypeOther", "ID", Action::SetAttribute, XSI "xsi:type=\"cbc:NoteType\""},
    {"XsiNil", "ID", Action::SetAttribute, XSI "xsi:nil=\"true\""},
    {"XsiSchemaLocation", "Invoice", Action::SetAttribute,
     XSI "xsi:schemaLocation=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2 UBL.xsd\""},
};
#undef EXTENSION
#undef XSI

// Every faulty copy is judged by xmllint (one call per schema) and natively; both must agree.
TEST(SchemaCheck, JudgesFaultyCopiesAsXmllintDoes) {
#ifdef _WIN32
    GTEST_SKIP() << "xmllint runs natively";
#else
    const std::vector<fs::path> suite = SuiteFiles();
    if (suite.empty()) GTEST_SKIP() << "no official suite";
    // A folder of this run's own: several build trees may run the test at once.
    const fs::path dir =
        fs::temp_directory_path() / ("vexo-schema-copies-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    struct Copy {
        fs::path path;
        std::string schema;
        bool native_valid;
        std::string native_text;
    };
    std::vector<Copy> copies;
    const auto add = [&](const std::string& name, const std::string& schema,
                         const std::string& bytes) {
        const fs::path path = dir / (name + ".xml");
        std::ofstream(path, std::ios::binary) << bytes;
        const std::vector<SchemaFinding> findings = Check(bytes);
        copies.push_back(
            {path, schema, findings.empty(), findings.empty() ? "" : findings[0].text});
    };

    // A few bases in each syntax: the comprehensive and minimal test cases and one business case.
    std::vector<fs::path> bases;
    for (const fs::path& file : suite) {
        const std::string name = file.filename().string();
        if (name.find("comprehensive") != std::string::npos ||
            name.find("minimal") != std::string::npos || name.rfind("01.01a", 0) == 0)
            bases.push_back(file);
    }
    const std::string cii_xsd =
        (kShared / "artefacts/en16931/cii/schema/CrossIndustryInvoice_100pD16B.xsd").string();
    const std::string invoice_xsd =
        (kShared / "artefacts/ubl21/xsd/maindoc/UBL-Invoice-2.1.xsd").string();
    const std::string credit_xsd =
        (kShared / "artefacts/ubl21/xsd/maindoc/UBL-CreditNote-2.1.xsd").string();
    for (const fs::path& base : bases) {
        const xml::ParseResult parsed = xml::Parse(ReadFile(base));
        ASSERT_TRUE(parsed.document) << parsed.error;
        const Element& root = *parsed.document->Root();
        const bool cii = root.local == "CrossIndustryInvoice";
        const std::string stem = base.stem().string();
        for (bool credit_note : cii ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
            const std::string schema = cii ? cii_xsd : credit_note ? credit_xsd : invoice_xsd;
            const std::string prefix = stem + (credit_note ? "-gutschrift" : "");
            Writer plain;
            plain.credit_note = credit_note;
            std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
            plain.Write(root, bytes, true);
            add(prefix, schema, bytes);
            const auto edits = cii ? std::vector<Edit>(std::begin(kCiiEdits), std::end(kCiiEdits))
                                   : std::vector<Edit>(std::begin(kUblEdits), std::end(kUblEdits));
            for (const Edit& edit : edits) {
                Writer writer;
                writer.edit = &edit;
                writer.credit_note = credit_note;
                std::string faulty = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
                writer.Write(root, faulty, true);
                if (writer.applied) add(prefix + "-" + edit.name, schema, faulty);
            }
        }
    }

    // xmllint prints "FILE validates" or "FILE fails to validate" for each file.
    std::map<std::string, bool> official;
    for (const std::string& schema : {cii_xsd, invoice_xsd, credit_xsd}) {
        std::string command = "xmllint --noout --nonet --schema '" + schema + "'";
        for (const Copy& copy : copies) {
            if (copy.schema == schema) command += " '" + copy.path.string() + "'";
        }
        std::istringstream lines(RunCommand(command));
        for (std::string line; std::getline(lines, line);) {
            for (const char* verdict : {" validates", " fails to validate"}) {
                const size_t at = line.rfind(verdict);
                if (at != std::string::npos && at + std::string(verdict).size() == line.size())
                    official[line.substr(0, at)] = verdict[1] == 'v';
            }
        }
    }
    size_t valid = 0, invalid = 0;
    std::string disagreements;
    for (const Copy& copy : copies) {
        const auto it = official.find(copy.path.string());
        ASSERT_NE(it, official.end()) << "no verdict of xmllint for " << copy.path;
        (it->second ? valid : invalid) += 1;
        if (it->second != copy.native_valid) {
            disagreements += copy.path.filename().string() + ": xmllint " +
                             (it->second ? "gültig" : "ungültig") + ", nativ " +
                             (copy.native_valid ? "gültig" : "ungültig: " + copy.native_text) +
                             "\n";
        }
    }
    std::printf("%zu copies: %zu valid, %zu invalid by xmllint\n", copies.size(), valid, invalid);
    EXPECT_EQ(disagreements, "");
    // Both verdicts occur, or the comparison proves nothing.
    EXPECT_GT(valid, 0u);
    EXPECT_GT(invalid, 0u);
    fs::remove_all(dir);
#endif
}

}  // namespace
}  // namespace vexo::einvoice
