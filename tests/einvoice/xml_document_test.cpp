// The reader of untrusted XML: the official suite read as libxml2 reads it, the tree a consumer
// walks (namespaces, text, lines, order), and hostile or broken input refused with a German
// message and no tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "xml_document.h"

namespace vexo::einvoice::xml {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

size_t CodePoints(std::string_view utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void Count(const Element& element, size_t& elements, size_t& attributes) {
    ++elements;
    attributes += element.attributes.size();
    for (const Element* child : element.children) Count(*child, elements, attributes);
}

// Every instance of the official suite, compared with libxml2's reading: elements, attributes
// (namespace declarations are none) and the length of the document's string-value, so that
// references, CDATA and line ends are resolved as libxml2 resolves them.
TEST(XmlDocument, ReadsTheOfficialSuiteAsLibxml2Does) {
    const fs::path suite = fs::path(VEXO_EINVOICE_DIR) / "testsuite";
    if (!fs::exists(suite)) GTEST_SKIP() << "no " << suite;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(suite)) {
        if (entry.path().extension() == ".xml") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    std::vector<std::string> expected;
#ifndef _WIN32
    std::string command =
        "xmllint --nonet --xpath 'concat(count(//*), \" \", count(//@*), \" \", "
        "string-length(/))'";
    for (const fs::path& file : files) command += " '" + file.string() + "'";
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        std::string output;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        if (pclose(pipe) == 0) {
            std::istringstream lines(output);
            for (std::string line; std::getline(lines, line);) expected.push_back(line);
        }
    }
    ASSERT_FALSE(expected.empty()) << "xmllint (scripts/setup installs it) gave no counts";
#endif
    if (!expected.empty()) {
        ASSERT_EQ(expected.size(), files.size());
    }

    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].string());
        const ParseResult result = Parse(ReadFile(files[i]));
        ASSERT_TRUE(result.document) << result.error;
        EXPECT_TRUE(result.error.empty());
        const Element* root = result.document->Root();
        ASSERT_NE(root, nullptr);
        size_t elements = 0, attributes = 0;
        Count(*root, elements, attributes);
        EXPECT_EQ(elements, result.document->ElementCount());
        if (!expected.empty()) {
            EXPECT_EQ(std::to_string(elements) + " " + std::to_string(attributes) + " " +
                          std::to_string(CodePoints(root->StringValue())),
                      expected[i]);
        }
    }
}

TEST(XmlDocument, ResolvesNamespacesPerScope) {
    const ParseResult result = Parse(
        "<?xml version='1.0' encoding='utf-8'?>\n"
        "<r:Invoice xmlns:r=\"urn:r\" xmlns=\"urn:default\" xmlns:xsi=\"urn:xsi\">\n"
        "  <Plain id=\"1\" r:id=\"2\" xml:lang=\"de\"/>\n"
        "  <r:Inner xmlns:r=\"urn:other\" xsi:type=\"r:Type\"><Deep/></r:Inner>\n"
        "  <Undeclared xmlns=\"\"><Below/></Undeclared>\n"
        "  <r:After/>\n"
        "</r:Invoice>");
    ASSERT_TRUE(result.document) << result.error;
    const Element* root = result.document->Root();
    EXPECT_EQ(root->ns, "urn:r");
    EXPECT_EQ(root->local, "Invoice");
    EXPECT_EQ(root->prefix, "r");
    EXPECT_TRUE(root->attributes.empty());  // declarations are no attributes
    ASSERT_EQ(root->children.size(), 4u);

    const Element* plain = root->Child("urn:default", "Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->prefix, "");
    ASSERT_EQ(plain->attributes.size(), 3u);
    // An unprefixed attribute is in no namespace, even under a default namespace.
    ASSERT_NE(plain->Attr("id"), nullptr);
    EXPECT_EQ(plain->Attr("id")->value, "1");
    ASSERT_NE(plain->Attr("id", "urn:r"), nullptr);
    EXPECT_EQ(plain->Attr("id", "urn:r")->value, "2");
    ASSERT_NE(plain->Attr("lang", kXmlNamespace), nullptr);
    EXPECT_EQ(plain->Attr("lang"), nullptr);

    // A redeclared prefix holds inside its element only; a QName in content resolves there.
    EXPECT_EQ(root->Child("urn:r", "Inner"), nullptr);
    const Element* inner = root->Child("urn:other", "Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->NamespaceOf("r"), "urn:other");
    EXPECT_EQ(inner->NamespaceOf("xsi"), "urn:xsi");
    EXPECT_EQ(inner->NamespaceOf("nope"), "");
    ASSERT_EQ(inner->children.size(), 1u);
    EXPECT_EQ(inner->children[0]->ns, "urn:default");
    EXPECT_EQ(inner->children[0]->NamespaceOf(""), "urn:default");
    ASSERT_NE(root->Child("urn:r", "After"), nullptr);
    EXPECT_EQ(root->NamespaceOf("r"), "urn:r");

    // xmlns="" takes the default namespace away for the element and below.
    const Element* undeclared = root->Child("", "Undeclared");
    ASSERT_NE(undeclared, nullptr);
    ASSERT_NE(undeclared->Child("", "Below"), nullptr);
    EXPECT_EQ(undeclared->children[0]->NamespaceOf(""), "");
}

TEST(XmlDocument, ResolvesTextLinesAndOrder) {
    const std::string bytes =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n"
        "<!-- before --><?pi ignored?>\r\n"
        "<a x=\"1&#9;tab&#x20AC;\r\nline\tend &lt;&quot;&apos;\">\r\n"
        "mixed <b>one</b> &amp; <c><![CDATA[<raw> & ]]]></c>two&#x1F600;<!-- c --><?p?>\r"
        "<d/>end</a>\n<!-- after -->\n";
    const ParseResult result = Parse(bytes);
    ASSERT_TRUE(result.document) << result.error;
    const Element* a = result.document->Root();
    ASSERT_EQ(result.document->ElementCount(), 4u);
    // Character references stay as written; literal white space becomes spaces, CR LF one.
    EXPECT_EQ(a->Attr("x")->value, "1\ttab\xE2\x82\xAC line end <\"'");
    ASSERT_EQ(a->children.size(), 3u);
    EXPECT_EQ(a->text, "\nmixed  & two\xF0\x9F\x98\x80\nend");
    EXPECT_EQ(a->children[1]->text, "<raw> & ]");
    EXPECT_EQ(a->StringValue(), "\nmixed one & <raw> & ]two\xF0\x9F\x98\x80\nend");
    EXPECT_EQ(a->children[0]->StringValue(), "one");

    const std::vector<uint32_t> lines = {a->line, a->children[0]->line, a->children[1]->line,
                                         a->children[2]->line};
    EXPECT_EQ(lines, (std::vector<uint32_t>{3, 5, 5, 6}));
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a->children[i]->order, i + 1);
        EXPECT_EQ(a->children[i]->parent, a);
    }
    EXPECT_EQ(a->order, 0u);
    EXPECT_EQ(a->parent, nullptr);
}

// Names view the document's own bytes: the caller's buffer may go, the document may move.
TEST(XmlDocument, KeepsAddressesAndNamesWhenMovedAndTheInputIsGone) {
    auto input = std::make_unique<std::string>(
        "<ns:a xmlns:ns=\"urn:a-namespace-longer-than-a-short-string\"><b/>"
        "<c><ns:ALongerElementNameThanAShortString ns:attributeNamedAtLength=\"v\"/></c></ns:a>");
    ParseResult result = Parse(*input);
    ASSERT_TRUE(result.document) << result.error;
    std::fill(input->begin(), input->end(), 'x');
    input.reset();
    const Element* root = result.document->Root();
    const Element* d = root->children[1]->children[0];
    Document moved = std::move(*result.document);
    ASSERT_EQ(moved.Root(), root);
    EXPECT_EQ(d->parent->parent, root);
    EXPECT_EQ(moved.ElementCount(), 4u);
    EXPECT_EQ(root->ns, "urn:a-namespace-longer-than-a-short-string");
    EXPECT_EQ(root->prefix + ":" + root->local, "ns:a");
    EXPECT_EQ(d->ns, root->ns);
    EXPECT_EQ(d->local, "ALongerElementNameThanAShortString");
    ASSERT_EQ(d->attributes.size(), 1u);
    EXPECT_EQ(d->attributes[0].ns, root->ns);
    EXPECT_EQ(d->attributes[0].local, "attributeNamedAtLength");
    EXPECT_EQ(d->attributes[0].value, "v");
}

struct Refusal {
    const char* name;
    std::string bytes;
    const char* message;  // part of the German message
    uint32_t line;        // 0: the file as a whole
    Limits limits = {};
};

Limits With(size_t Limits::*field, size_t value) {
    Limits limits;
    limits.*field = value;
    return limits;
}

std::string Nested(size_t depth) {
    std::string out;
    for (size_t i = 0; i < depth; ++i) out += "<a>";
    for (size_t i = 0; i < depth; ++i) out += "</a>";
    return out;
}

std::string Secret() {
    return "geheim-7f3a9c";
}

fs::path SecretFile() {
    const fs::path path = fs::temp_directory_path() / "vexo-xml-document-secret.txt";
    std::ofstream(path) << Secret();
    return path;
}

std::vector<Refusal> Refusals() {
    const std::string external = "file://" + SecretFile().generic_string();
    const std::string bomb =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        "]>\n<lolz>&lol3;</lolz>";
    return {
        {"Empty", "", "Die Datei ist leer", 0},
        {"OnlyWhiteSpace", " \n ", "kein XML-Element", 2},
        {"OnlyAComment", "<!-- nichts -->", "kein XML-Element", 1},
        {"ExternalEntity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"" + external +
             "\">]>\n<r>&x;</r>",
         "DOCTYPE", 2},
        {"ExternalParameterEntity",
         "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + external + "\"> %p;]><r/>", "DOCTYPE", 1},
        {"ExternalDtd", "<!DOCTYPE r SYSTEM \"" + external + "\"><r/>", "DOCTYPE", 1},
        {"EntityBomb", bomb, "DOCTYPE", 2},
        {"DoctypeAlone", "<!DOCTYPE r>", "DOCTYPE", 1},
        {"DoctypeInside", "<r>\n<!DOCTYPE r></r>", "DOCTYPE", 2},
        {"UndeclaredEntity", "<r>\n&x;</r>", "Entität „&x;“ ist unbekannt", 2},
        {"BareAmpersand", "<r>a & b</r>", "„&amp;“", 1},
        {"ReferenceToNul", "<r>&#0;</r>", "Zeichenreferenz „&#0;“", 1},
        {"ReferenceToSurrogate", "<r a='&#xD800;'/>", "Zeichenreferenz", 1},
        {"ReferenceBeyondUnicode", "<r>&#x110000;</r>", "Zeichenreferenz", 1},
        {"DeepNesting", Nested(100000), "tiefer als 256 Ebenen", 1},
        {"HugeText", "<r>" + std::string(50u << 20, 'A') + "</r>", "länger als 32 MB", 1},
        {"HugeAttribute", "<r a='" + std::string(33u << 20, 'A') + "'/>", "länger als 32 MB", 1},
        {"InvalidUtf8", "<r>\n\xC3\x28</r>", "kein gültiges UTF-8 (Byte 0xC3)", 2},
        {"OverlongUtf8", "<r>\xC0\xAF</r>", "kein gültiges UTF-8", 1},
        {"EncodedSurrogate", "<r>\xED\xA0\x80</r>", "kein gültiges UTF-8", 1},
        {"TruncatedUtf8", "<r/>\xE2\x82", "kein gültiges UTF-8", 1},
        {"NonCharacter", "<r>\xEF\xBF\xBE</r>", "U+FFFE", 1},
        {"ControlCharacter", "<r>\x01</r>", "U+0001", 1},
        {"Utf16WithBom", std::string("\xFF\xFE<\0r\0/\0>\0", 10), "UTF-16", 0},
        {"Utf16WithoutBom", std::string("\0<\0r\0/\0>", 8), "UTF-16", 0},
        {"Utf32", std::string("\0\0\xFE\xFF\0\0\0<", 8), "UTF-32", 0},
        {"OtherEncoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>",
         "Kodierung „ISO-8859-1“", 1},
        {"OtherVersion", "<?xml version=\"2.0\"?><r/>", "Version „2.0“", 1},
        {"DeclarationNotFirst", "\n<?xml version=\"1.0\"?><r/>", "nur am Anfang", 2},
        {"UnboundElementPrefix", "<r>\n<p:x/></r>", "Präfix „p“ im Element <p:x>", 2},
        {"UnboundAttributePrefix", "<r p:a='1'/>", "Präfix „p“ im Attribut „p:a“", 1},
        {"PrefixOutOfScope", "<r><x xmlns:p='urn:p'/><p:y/></r>", "Präfix „p“", 1},
        {"EmptyPrefixBinding", "<r xmlns:p=''/>", "leeren Namensraum", 1},
        {"XmlPrefixRebound", "<r xmlns:xml='urn:x'/>", "„xml“", 1},
        {"XmlnsPrefixDeclared", "<r xmlns:xmlns='urn:x'/>", "„xmlns“", 1},
        {"TwoColons", "<a:b:c xmlns:a='urn:a'/>", "Elementname „a:b:c“ ist ungültig", 1},
        {"DuplicateAttribute", "<r>\n<x a='1' b='2' a='3'/></r>", "„a“ steht zweimal", 2},
        {"DuplicateAfterResolution", "<r xmlns:p='urn:u' xmlns:q='urn:u' p:a='1' q:a='2'/>",
         "nach Auflösung der Präfixe zweimal", 1},
        {"DuplicateAmongMany",
         "<r a0='' a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a4=''/>",
         "„a4“ steht zweimal", 1},
        {"MismatchedTags", "<a>\n<b>\n</a></b>", "</a> passt nicht zum Start-Tag <b> aus Zeile 2",
         3},
        {"Unclosed", "<a>\n<b></b>", "<a> aus Zeile 1 wird nicht geschlossen", 2},
        {"TextAfterRoot", "<a/>\ntext", "Nach dem Wurzelelement steht noch Text", 2},
        {"SecondRoot", "<a/>\n<b/>", "weiteres Element", 2},
        {"TextBeforeRoot", "text<a/>", "Vor dem Wurzelelement steht Text", 1},
        {"LessThanInAttribute", "<a b='<'/>", "enthält „<“", 1},
        {"UnquotedAttribute", "<a b=1/>", "nicht in Anführungszeichen", 1},
        {"AttributeWithoutSpace", "<a b='1'c='2'/>", "fehlt ein Leerzeichen", 1},
        {"CDataEndInText", "<a>]]></a>", "„]]>“", 1},
        {"DoubleDashInComment", "<a><!-- a -- b --></a>", "„--“", 1},
        {"UnclosedComment", "<a><!-- a </a>", "Kommentar wird nicht geschlossen", 1},
        {"UnclosedCData", "<a><![CDATA[ x </a>", "CDATA-Abschnitt wird nicht geschlossen", 1},
        {"NameStartingWithDigit", "<1a/>", "kein gültiger Elementname", 1},
        {"TooManyElements", "<a><b/><b/></a>", "mehr als 2 Elemente", 1,
         With(&Limits::max_elements, 2)},
        {"TooManyAttributes", "<a b='' c='' d=''/>", "mehr als 2 Attribute", 1,
         With(&Limits::max_attributes, 2)},
        {"NameTooLong", "<abcdef/>", "länger als 4 Bytes", 1, With(&Limits::max_name, 4)},
        {"TooLarge", "<a></a>", "größer als 4 Bytes", 0, With(&Limits::max_bytes, 4)},
    };
}

TEST(XmlDocument, RefusesHostileAndBrokenInput) {
    for (const Refusal& refusal : Refusals()) {
        SCOPED_TRACE(refusal.name);
        const ParseResult result = Parse(refusal.bytes, refusal.limits);
        EXPECT_FALSE(result.document);
        EXPECT_NE(result.error.find(refusal.message), std::string::npos) << result.error;
        EXPECT_EQ(result.line, refusal.line) << result.error;
        const std::string where =
            refusal.line > 0 ? "Zeile " + std::to_string(refusal.line) + ": " : "";
        EXPECT_EQ(result.error.rfind(where, 0), 0u) << result.error;
        EXPECT_EQ(result.error.find(Secret()), std::string::npos);
    }
    fs::remove(SecretFile());
}

// Where XML 1.0 and its namespaces draw the line, the reader draws it where libxml2 does (one
// xmllint call over all cases); only a DOCTYPE, which libxml2 reads, is refused on purpose.
struct Edge {
    const char* name;
    const char* bytes;
};
const Edge kEdges[] = {
    {"NonAsciiNames", "<\xC3\xA4:R\xC3\xB6 xmlns:\xC3\xA4='urn:a' \xC3\xBC='1'/>"},
    {"NameWithDotsAndDashes", "<a.b-c_d:e-f xmlns:a.b-c_d='urn:a'/>"},
    {"NameStartingWithCombiningMark",
     "<\xCC\x80"
     "a/>"},
    {"NameWithMultiplicationSign",
     "<a\xC3\x97"
     "b/>"},
    {"NameStartingWithDot", "<.a/>"},
    {"ColonAtNameStart", "<:a/>"},
    {"ColonAtNameEnd", "<a: xmlns:a='urn:a'/>"},
    {"EmptyEndTagName", "<a></>"},
    {"SpaceBeforeEndTagClose", "<a></a  >"},
    {"SpaceInsideEndTag", "<a></ a>"},
    {"SpaceAroundEquals", "<a b = '1'/>"},
    {"AttributeWithoutValue", "<a b/>"},
    {"XmlLangWithoutDeclaration", "<a xml:lang='de'/>"},
    {"XmlPrefixElement", "<xml:a/>"},
    {"XmlPrefixDeclaredRight", "<a xmlns:xml='http://www.w3.org/XML/1998/namespace'/>"},
    {"XmlNamespaceOtherPrefix", "<a xmlns:x='http://www.w3.org/XML/1998/namespace'/>"},
    {"DefaultUndeclared", "<a xmlns='urn:a'><b xmlns=''/></a>"},
    {"SameUriTwoPrefixesDifferentNames", "<a xmlns:p='urn:u' xmlns:q='urn:u' p:x='1' q:y='2'/>"},
    {"PrefixedAndUnprefixedSameName", "<a xmlns:p='urn:u' x='1' p:x='2'/>"},
    {"CharacterReferences", "<a>&#65;&#x42;&#x10FFFF;&#xE000;</a>"},
    {"ReferenceToFFFE", "<a>&#xFFFE;</a>"},
    {"ReferenceWithUpperX", "<a>&#X41;</a>"},
    {"ReferenceToTab", "<a b='&#9;'>&#9;</a>"},
    {"GreaterThanInText", "<a>></a>"},
    {"BracketsInText", "<a>]]</a>"},
    {"BracketsBeforeGreater", "<a>]] ></a>"},
    {"CDataWithBrackets", "<a><![CDATA[]]]]><![CDATA[>]]></a>"},
    {"CDataOutsideRoot", "<![CDATA[x]]><a/>"},
    {"CommentEndingWithDash", "<a><!-- x ---></a>"},
    {"EmptyComment", "<a><!----></a>"},
    {"CommentBeforeDeclaration", "<!-- x --><?xml version='1.0'?><a/>"},
    {"PiWithoutData", "<a><?pi?></a>"},
    {"PiNamedXmlUpper", "<a><?XML x?></a>"},
    {"PiNamedXmlFoo", "<a><?xml-stylesheet href='x'?></a>"},
    {"DeclarationWithStandalone", "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><a/>"},
    {"DeclarationOutOfOrder", "<?xml encoding='UTF-8' version='1.0'?><a/>"},
    {"DeclarationWithoutVersion", "<?xml encoding='UTF-8'?><a/>"},
    {"DeclarationVersion11", "<?xml version='1.1'?><a/>"},
    {"DeclarationUpperCase", "<?XML version='1.0'?><a/>"},
    {"EncodingLowerCase", "<?xml version='1.0' encoding='utf-8'?><a/>"},
    {"BomThenDeclaration", "\xEF\xBB\xBF<?xml version='1.0'?><a/>"},
    {"SpaceBeforeDeclaration", " <?xml version='1.0'?><a/>"},
    {"TrailingWhiteSpaceAndComments", "<a/>\n<!-- x -->\n<?pi x?>\n"},
    {"LoneCarriageReturns", "<a>\rx\r</a>\r"},
    {"TabInAttribute", "<a b='\t'/>"},
    {"QuoteInsideOtherQuotes", "<a b=\"'\" c='\"'/>"},
    {"AmpersandInAttribute", "<a b='&'/>"},
    {"DuplicateNamespaceDeclaration", "<a xmlns:p='urn:a' xmlns:p='urn:b'/>"},
    {"RelativeNamespaceUri", "<a xmlns='relative'/>"},
};

TEST(XmlDocument, DrawsTheLineWhereLibxml2Does) {
#ifdef _WIN32
    GTEST_SKIP() << "xmllint runs natively";
#else
    const fs::path dir = fs::temp_directory_path() / "vexo-xml-edges";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string command = "cd '" + dir.string() + "' && xmllint --noout --nonet";
    for (const Edge& edge : kEdges) {
        std::ofstream(dir / edge.name, std::ios::binary) << edge.bytes;
        command += std::string(" ") + edge.name;
    }
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
    }
    fs::remove_all(dir);
    for (const Edge& edge : kEdges) {
        SCOPED_TRACE(edge.name);
        // xmllint names a refused file at the start of its error lines; warnings refuse nothing.
        bool refused = false;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(std::string(edge.name) + ":", 0) == 0 &&
                line.find("warning") == std::string::npos)
                refused = true;
        }
        const ParseResult result = Parse(edge.bytes);
        EXPECT_EQ(!result.document, refused) << (refused ? output : result.error);
    }
#endif
}

}  // namespace
}  // namespace vexo::einvoice::xml
