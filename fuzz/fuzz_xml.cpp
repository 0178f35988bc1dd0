// The reader of untrusted XML: a tree or a German message with its line, never both; a tree is
// consistent (parents, document order, lines, text offsets) and, written out again, reads back
// as the same tree. The schema check takes any tree: each finding names the rule and a line of
// the document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "schema_check.h"
#include "xml_document.h"

namespace {

using namespace vexo::einvoice::xml;

void Escape(std::string& out, std::string_view text, bool attribute) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += attribute ? "&quot;" : "\""; break;
            case '\r': out += "&#13;"; break;
            case '\n': out += attribute ? "&#10;" : "\n"; break;
            case '\t': out += attribute ? "&#9;" : "\t"; break;
            default: out += c;
        }
    }
}

// Attributes keep no prefix, so each namespaced one gets a prefix declared on its element.
void Write(const Element& e, std::string& out) {
    const std::string name = e.prefix.empty() ? e.local : e.prefix + ":" + e.local;
    out += "<" + name;
    for (const auto& [prefix, uri] : e.namespace_declarations) {
        out += prefix.empty() ? " xmlns=\"" : " xmlns:" + prefix + "=\"";
        Escape(out, uri, true);
        out += "\"";
    }
    int fresh = 0;
    for (const Attribute& a : e.attributes) {
        std::string prefix;
        if (a.ns == kXmlNamespace) {
            prefix = "xml:";
        } else if (!a.ns.empty()) {
            std::string candidate;
            do {
                candidate = "_" + std::to_string(fresh++);
            } while (!e.NamespaceOf(candidate).empty());
            out += " xmlns:" + candidate + "=\"";
            Escape(out, a.ns, true);
            out += "\"";
            prefix = candidate + ":";
        }
        out += " " + prefix + a.local + "=\"";
        Escape(out, a.value, true);
        out += "\"";
    }
    out += ">";
    size_t at = 0;
    for (const Element* child : e.children) {
        Escape(out, std::string_view(e.text).substr(at, child->text_offset - at), false);
        at = child->text_offset;
        Write(*child, out);
    }
    Escape(out, std::string_view(e.text).substr(at), false);
    out += "</" + name + ">";
}

void ExpectSame(const Element& a, const Element& b) {
    FUZZ_CHECK(a.ns == b.ns && a.local == b.local && a.prefix == b.prefix);
    FUZZ_CHECK(a.text == b.text && a.text_offset == b.text_offset && a.order == b.order);
    FUZZ_CHECK(a.attributes.size() == b.attributes.size());
    for (size_t i = 0; i < a.attributes.size(); ++i) {
        FUZZ_CHECK(a.attributes[i].ns == b.attributes[i].ns);
        FUZZ_CHECK(a.attributes[i].local == b.attributes[i].local);
        FUZZ_CHECK(a.attributes[i].value == b.attributes[i].value);
    }
    FUZZ_CHECK(a.children.size() == b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i) ExpectSame(*a.children[i], *b.children[i]);
}

// Parents, preorder numbering, lines that never go back, offsets inside the parent's text.
void CheckTree(const Element& e, uint32_t& next_order, uint32_t& last_line) {
    FUZZ_CHECK(e.order == next_order++);
    FUZZ_CHECK(e.line >= last_line);
    last_line = e.line;
    FUZZ_CHECK(!e.local.empty());
    FUZZ_CHECK(e.prefix.empty() || !e.ns.empty());
    size_t offset = 0;
    for (const Element* child : e.children) {
        FUZZ_CHECK(child->parent == &e);
        FUZZ_CHECK(child->text_offset >= offset && child->text_offset <= e.text.size());
        offset = child->text_offset;
        FUZZ_CHECK(e.Child(child->ns, child->local) != nullptr);
        CheckTree(*child, next_order, last_line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Limits limits;
    limits.max_depth = 64;
    const ParseResult result = Parse(bytes, limits);
    FUZZ_CHECK(result.document.has_value() == result.error.empty());
    // Without its own copy of the bytes the reader reads them alike.
    const ParseResult viewing = ParseViewing(bytes, limits);
    FUZZ_CHECK(viewing.error == result.error && viewing.line == result.line);
    if (viewing.document) ExpectSame(*result.document->Root(), *viewing.document->Root());
    if (!result.document) {
        if (result.line > 0)
            FUZZ_CHECK(result.error.rfind("Zeile " + std::to_string(result.line) + ": ", 0) == 0);
        return 0;
    }
    const Element* root = result.document->Root();
    FUZZ_CHECK(root != nullptr && root->parent == nullptr && root->line >= 1);
    uint32_t order = 0, line = 1;
    CheckTree(*root, order, line);
    FUZZ_CHECK(order == result.document->ElementCount());

    for (const vexo::einvoice::SchemaFinding& finding :
         vexo::einvoice::CheckSchema(*result.document)) {
        FUZZ_CHECK(finding.rule == "XSD" && !finding.text.empty());
        FUZZ_CHECK(finding.line >= 1 && finding.line <= line);
    }

    std::string written;
    Write(*root, written);
    const ParseResult again = Parse(written, limits);
    FUZZ_CHECK(again.document);
    ExpectSame(*root, *again.document->Root());
    FUZZ_CHECK(again.document->Root()->StringValue() == root->StringValue());
    return 0;
}
