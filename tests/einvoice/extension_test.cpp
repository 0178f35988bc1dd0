// XRechnung's extension: sub-invoice lines and third-party payments written in UBL, valid by the
// official schemas and rules and read back as given; refused outside the extension, in CII and
// where they do not add up. And supporting documents FILE.json names as files.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "einvoice.h"
#include "incoming.h"
#include "matrix.h"
#include "model.h"
#include "rules.h"
#include "schema_check.h"

namespace vexo::einvoice::testing {
namespace {

size_t Times(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string SetLine(const std::string& extra) {
    return R"({"BT-153": "Set", "BT-129": "2", "BT-130": "C62", "BT-146": "100.00",
               "BT-151": "S", "BT-152": "19")" +
           extra + "}";
}

// The base invoice's line of 2 × 100.00 at 19 %, broken down: 1.1 is 3 × 40 = 120, 1.2 has
// sub-lines of its own, 4 × 15 = 60 and 0.5 × 40 = 20, so 80; 120 + 80 = 200.
const char kSubLines[] = R"(, "BG-DEX-01": [
    {"BT-126": "1.1", "BT-153": "Teil A", "BT-129": "3", "BT-130": "C62", "BT-146": "40",
     "BT-151": "S", "BT-152": "19"},
    {"BT-126": "1.2", "BT-153": "Teil B", "BT-151": "S", "BT-152": "19", "BG-DEX-01": [
        {"BT-126": "1.2.1", "BT-153": "B1", "BT-129": "4", "BT-130": "C62", "BT-146": "15",
         "BT-151": "S", "BT-152": "19"},
        {"BT-126": "1.2.2", "BT-153": "B2", "BT-129": "0.5", "BT-130": "C62", "BT-146": "40",
         "BT-151": "S", "BT-152": "19"}]}])";

const char kThirdParty[] = R"("BG-DEX-09": [
    {"BT-DEX-001": "MobilesBezahlen", "BT-DEX-002": "19.96", "BT-DEX-003": "Anbieter A"},
    {"BT-DEX-001": "MobilesBezahlen", "BT-DEX-002": "10", "BT-DEX-003": "Anbieter B"}])";

std::string Extended(const std::string& more = "") {
    return BaseInvoice(R"({"BG-25": [)" + SetLine(kSubLines) + "], " + kThirdParty + more + "}");
}

// Valid by the official schemas and by the official rules (evaluated natively).
void ExpectValid(const std::string& xml) {
    auto parsed = xml::Parse(xml);
    ASSERT_TRUE(parsed.document) << parsed.error;
    std::string findings;
    for (const SchemaFinding& f : CheckSchema(*parsed.document))
        findings += std::to_string(f.line) + ": " + f.text + "\n";
    EXPECT_EQ(findings, "");
    EXPECT_EQ(RulesRefusal(xml, true), "");
}

TEST(EinvoiceExtension, SubLinesAndThirdPartyPaymentsAreWrittenInUblAndReadBack) {
    Prepared p = Prepare(Extended(), {}, Profile::XRechnungExtension, Syntax::Ubl);
    ASSERT_TRUE(p.Ok()) << p.ProblemsText();
    const std::string xml = p.Xml("RE-1", "2025-03-01");
    ExpectValid(xml);
    EXPECT_EQ(Times(xml, "<cac:SubInvoiceLine>"), 4u);
    EXPECT_EQ(Times(xml, "<cac:PrepaidPayment>"), 2u);

    IncomingInvoice read = ReadInvoiceXml(xml);
    ASSERT_TRUE(read.Ok());
    ASSERT_NE(read.profile, nullptr);
    EXPECT_EQ(read.profile->profile, Profile::XRechnungExtension);
    // 238.00 with VAT, and what the third parties received: 19.96 + 10.00.
    EXPECT_EQ(TopValue(read.root, "BT-115"), "267.96");
    const Group& line = read.root.All("BG-25").at(0);
    const auto& parts = line.All("BG-DEX-01");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].Value("BT-131"), "120");
    EXPECT_EQ(parts[1].Value("BT-131"), "80");
    const auto& below = parts[1].All("BG-DEX-01");
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[1].Value("BT-126"), "1.2.2");
    EXPECT_EQ(below[1].Value("BT-131"), "20");
    ASSERT_EQ(read.root.All("BG-DEX-09").size(), 2u);
    EXPECT_EQ(read.root.All("BG-DEX-09")[1].Value("BT-DEX-003"), "Anbieter B");

    // FILE.json of what was read writes the same XML again.
    Prepared again = Prepare(IncomingJson(read), {}, Profile::XRechnungExtension, Syntax::Ubl);
    ASSERT_TRUE(again.Ok()) << again.ProblemsText();
    EXPECT_EQ(again.Xml("RE-1", "2025-03-01"), xml);
}

TEST(EinvoiceExtension, ACreditNoteHasSubCreditNoteLines) {
    Prepared p = Prepare(BaseInvoice(R"({"BT-3": "381", "BG-25": [)" + SetLine(kSubLines) + "]}"),
                         {}, Profile::XRechnungExtension, Syntax::Ubl);
    ASSERT_TRUE(p.Ok()) << p.ProblemsText();
    const std::string xml = p.Xml("GS-1", "2025-03-01");
    ExpectValid(xml);
    EXPECT_EQ(Times(xml, "<cac:SubCreditNoteLine>"), 4u);
}

TEST(EinvoiceExtension, WithoutItsGroupsTheExtensionIsWrittenInCiiToo) {
    Prepared p = Prepare(BaseInvoice(), {}, Profile::XRechnungExtension, Syntax::Cii);
    ASSERT_TRUE(p.Ok()) << p.ProblemsText();
    const std::string xml = p.Xml("RE-1", "2025-03-01");
    ExpectValid(xml);
    EXPECT_NE(xml.find("#conformant#urn:xeinkauf.de:kosit:extension:xrechnung_3.0"),
              std::string::npos);
}

struct ExtensionRefusal {
    const char* name;
    std::string json;
    Profile profile;
    Syntax syntax;
    const char* term;
    const char* value = nullptr;
};

// A line whose sub-lines are nested `levels` deep, each level one sub-line of 1 × 200.
std::string NestedSubLines(int levels) {
    nlohmann::json leaf = {{"BT-126", "x"},   {"BT-153", "x"}, {"BT-129", "1"}, {"BT-130", "C62"},
                           {"BT-146", "200"}, {"BT-151", "S"}, {"BT-152", "19"}};
    nlohmann::json at = leaf;
    for (int i = 1; i < levels; ++i) {
        nlohmann::json up = leaf;
        up["BG-DEX-01"] = nlohmann::json::array({at});
        at = up;
    }
    nlohmann::json line = nlohmann::json::parse(SetLine(""));
    line["BG-DEX-01"] = nlohmann::json::array({at});
    return BaseInvoice(nlohmann::json({{"BG-25", nlohmann::json::array({line})}}).dump());
}

std::string WithSubLine(const std::string& sub) {
    return BaseInvoice(R"({"BG-25": [)" + SetLine(R"(, "BG-DEX-01": [)" + sub + "]") + "]}");
}

std::string WithPayment(const std::string& payment) {
    return BaseInvoice(R"({"BG-DEX-09": [)" + payment + "]}");
}

const std::string kWholeSubLine = R"({"BT-126": "1.1", "BT-153": "A", "BT-129": "2",
    "BT-130": "C62", "BT-146": "100", "BT-151": "S", "BT-152": "19")";

const ExtensionRefusal kExtensionRefusals[] = {
    {"SubLinesOutsideTheExtension", Extended(), Profile::XRechnung, Syntax::Ubl, "BG-DEX-01"},
    {"ThirdPartyPaymentsOutsideTheExtension", Extended(), Profile::XRechnung, Syntax::Ubl,
     "BG-DEX-09"},
    {"SubLinesInCii", WithSubLine(kWholeSubLine + "}"), Profile::XRechnungExtension, Syntax::Cii,
     "BG-DEX-01"},
    {"ThirdPartyPaymentsInCii",
     WithPayment(R"({"BT-DEX-001": "A", "BT-DEX-002": "1", "BT-DEX-003": "B"})"),
     Profile::XRechnungExtension, Syntax::Cii, "BG-DEX-09"},
    {"ThirdPartyPaymentsInACreditNote", Extended(R"(, "BT-3": "381")"), Profile::XRechnungExtension,
     Syntax::Ubl, "BG-DEX-09"},
    // 1 × 100 against the line's 2 × 100.
    {"SubLinesNotAddingUp",
     WithSubLine(R"({"BT-126": "1.1", "BT-153": "A", "BT-129": "1", "BT-130": "C62",
                     "BT-146": "100", "BT-151": "S", "BT-152": "19"})"),
     Profile::XRechnungExtension, Syntax::Ubl, "BG-DEX-01", "100.00"},
    {"SubLineWithoutCategory",
     WithSubLine(R"({"BT-126": "1.1", "BT-153": "A", "BT-129": "2", "BT-130": "C62",
                     "BT-146": "100"})"),
     Profile::XRechnungExtension, Syntax::Ubl, "BT-151"},
    {"SubLineWithoutQuantityOrSubLines",
     WithSubLine(R"({"BT-126": "1.1", "BT-153": "A", "BT-146": "100", "BT-151": "S",
                     "BT-152": "19"})"),
     Profile::XRechnungExtension, Syntax::Ubl, "BT-129"},
    {"SubLineWithoutId",
     WithSubLine(R"({"BT-153": "A", "BT-129": "2", "BT-130": "C62", "BT-146": "100",
                     "BT-151": "S", "BT-152": "19"})"),
     Profile::XRechnungExtension, Syntax::Ubl, "BT-126"},
    {"SubLineStatedNetDiffers", WithSubLine(kWholeSubLine + R"(, "BT-131": "199.99"})"),
     Profile::XRechnungExtension, Syntax::Ubl, "BT-131", "199.99"},
    {"SubLineRateOffItsCategory",
     WithSubLine(R"({"BT-126": "1.1", "BT-153": "A", "BT-129": "2", "BT-130": "C62",
                     "BT-146": "100", "BT-151": "S", "BT-152": "0"})"),
     Profile::XRechnungExtension, Syntax::Ubl, "BT-152"},
    {"SubLinesTooDeep", NestedSubLines(kSubLineLevels + 1), Profile::XRechnungExtension,
     Syntax::Ubl, "BG-DEX-01"},
    {"ThirdPartyPaymentWithoutDescription",
     WithPayment(R"({"BT-DEX-001": "A", "BT-DEX-002": "1"})"), Profile::XRechnungExtension,
     Syntax::Ubl, "BT-DEX-003"},
    {"ThirdPartyPaymentWithoutAmount", WithPayment(R"({"BT-DEX-001": "A", "BT-DEX-003": "B"})"),
     Profile::XRechnungExtension, Syntax::Ubl, "BT-DEX-002"},
    {"ThirdPartyAmountWithThreeDecimals",
     WithPayment(R"({"BT-DEX-001": "A", "BT-DEX-002": "19.955", "BT-DEX-003": "B"})"),
     Profile::XRechnungExtension, Syntax::Ubl, "BT-DEX-002", "19.955"},
};

class ExtensionRefused : public ::testing::TestWithParam<ExtensionRefusal> {};

TEST_P(ExtensionRefused, WithAProblemNamingTheTermAndNoXml) {
    const ExtensionRefusal& r = GetParam();
    Prepared p = Prepare(r.json, {}, r.profile, r.syntax);
    ASSERT_FALSE(p.Ok());
    EXPECT_EQ(p.Xml("RE-1", "2025-03-01"), "");
    bool named = false;
    for (const Problem& problem : p.Problems())
        if (problem.term == r.term && (!r.value || problem.value == r.value)) named = true;
    EXPECT_TRUE(named) << "no problem names " << r.term << ":\n" << p.ProblemsText();
}

INSTANTIATE_TEST_SUITE_P(Einvoice, ExtensionRefused, ::testing::ValuesIn(kExtensionRefusals),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(EinvoiceExtension, SubLinesAsDeepAsTheBindingHoldsAreWritten) {
    Prepared p =
        Prepare(NestedSubLines(kSubLineLevels), {}, Profile::XRechnungExtension, Syntax::Ubl);
    ASSERT_TRUE(p.Ok()) << p.ProblemsText();
    const std::string xml = p.Xml("RE-1", "2025-03-01");
    EXPECT_EQ(Times(xml, "<cac:SubInvoiceLine>"), static_cast<size_t>(kSubLineLevels));
    ExpectValid(xml);
}

// BR-DEX-01: an XML document is attached in the extension, refused elsewhere.
TEST(EinvoiceExtension, AnXmlDocumentIsAttachedInTheExtensionOnly) {
    const std::string json = BaseInvoice(
        R"({"BG-24": [{"BT-122": "A", "BT-125": "PGEvPgo=", "BT-125-1": "application/xml",
                       "BT-125-2": "a.xml"}]})");
    Prepared extension = Prepare(json, {}, Profile::XRechnungExtension, Syntax::Ubl);
    ASSERT_TRUE(extension.Ok()) << extension.ProblemsText();
    ExpectValid(extension.Xml("RE-1", "2025-03-01"));
    Prepared plain = Prepare(json, {}, Profile::XRechnung, Syntax::Ubl);
    ASSERT_FALSE(plain.Ok());
    EXPECT_EQ(plain.Problems().front().term, "BT-125-1") << plain.ProblemsText();
}

// Supporting documents FILE.json names as files, read by the caller's reader.
struct FileCase {
    const char* name;
    const char* document;  // BG-24's entry
    std::map<std::string, AttachedFile> files;
    const char* problem_term;  // nullptr: written
    const char* problem_text;  // a part of the problem's text, or of the XML when written
};

AttachedFile ReadBytes(std::string bytes) {
    return {AttachedFile::Status::Read, std::move(bytes)};
}

const FileCase kAttachmentFiles[] = {
    // "%PDF-1.4\n" in Base64, by hand: JVBE Ri0x LjQK.
    {"NamedAndTypedByTheFile",
     R"({"BT-122": "A", "Datei": "anlagen/Stunden.PDF"})",
     {{"anlagen/Stunden.PDF", ReadBytes("%PDF-1.4\n")}},
     nullptr,
     R"(mimeCode="application/pdf" filename="Stunden.PDF">JVBERi0xLjQK<)"},
    {"OwnNameAndCodeKept",
     R"({"BT-122": "A", "Datei": "x.bin", "BT-125-1": "text/csv", "BT-125-2": "liste.csv"})",
     {{"x.bin", ReadBytes("a;b\n")}},
     nullptr,
     R"(mimeCode="text/csv" filename="liste.csv">YTtiCg==<)"},
    {"Missing", R"({"BT-122": "A", "Datei": "fehlt.pdf"})", {}, "Datei", "kann nicht gelesen"},
    {"TooLarge",
     R"({"BT-122": "A", "Datei": "gross.pdf"})",
     {{"gross.pdf", {AttachedFile::Status::TooLarge, {}}}},
     "Datei",
     "10 MB"},
    {"Empty",
     R"({"BT-122": "A", "Datei": "leer.pdf"})",
     {{"leer.pdf", ReadBytes("")}},
     "Datei",
     "ist leer"},
    {"BesideBase64",
     R"({"BT-122": "A", "Datei": "a.pdf", "BT-125": "JVBERi0xLjQK", "BT-125-1": "application/pdf", "BT-125-2": "a.pdf"})",
     {{"a.pdf", ReadBytes("%PDF-1.4\n")}},
     "Datei",
     "neben BT-125"},
    {"EndingOfNoAllowedType",
     R"({"BT-122": "A", "Datei": "notiz.txt"})",
     {{"notiz.txt", ReadBytes("Notiz\n")}},
     "BT-125-1",
     "fehlt"},
    {"TypeNotAllowed",
     R"({"BT-122": "A", "Datei": "notiz.txt", "BT-125-1": "text/plain"})",
     {{"notiz.txt", ReadBytes("Notiz\n")}},
     "BT-125-1",
     "text/plain"},
};

class AttachmentFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(AttachmentFile, IsReadIntoBt125OrRefused) {
    const FileCase& c = GetParam();
    AttachedFileReader reader = [&c](const std::string& path, size_t max_bytes) {
        EXPECT_EQ(max_bytes, kMaxAttachmentBytes);
        auto it = c.files.find(path);
        return it == c.files.end() ? AttachedFile{} : it->second;
    };
    Prepared p = Prepare(BaseInvoice(std::string(R"({"BG-24": [)") + c.document + "]}"), {},
                         Profile::XRechnung, Syntax::Ubl, reader);
    if (!c.problem_term) {
        ASSERT_TRUE(p.Ok()) << p.ProblemsText();
        const std::string xml = p.Xml("RE-1", "2025-03-01");
        EXPECT_NE(xml.find(c.problem_text), std::string::npos) << xml;
        ExpectValid(xml);
        EXPECT_EQ(p.CanonicalJson().find("Datei"), std::string::npos) << p.CanonicalJson();
        return;
    }
    ASSERT_FALSE(p.Ok());
    bool named = false;
    for (const Problem& problem : p.Problems())
        if (problem.term == c.problem_term &&
            (problem.what + problem.value).find(c.problem_text) != std::string::npos)
            named = true;
    EXPECT_TRUE(named) << p.ProblemsText();
}

INSTANTIATE_TEST_SUITE_P(Einvoice, AttachmentFile, ::testing::ValuesIn(kAttachmentFiles),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(EinvoiceAttachmentFile, WithoutAReaderAFileIsAProblem) {
    Prepared p = Prepare(BaseInvoice(R"({"BG-24": [{"BT-122": "A", "Datei": "a.pdf"}]})"), {},
                         Profile::XRechnung, Syntax::Cii);
    ASSERT_FALSE(p.Ok());
    EXPECT_EQ(p.Problems().front().term, "Datei") << p.ProblemsText();
}

}  // namespace
}  // namespace vexo::einvoice::testing
