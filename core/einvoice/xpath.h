#pragma once

// XPath 2.0, as far as the official e-invoice rules use it, over the XML DOM of xml_document.h:
// an expression is parsed once into a tree and evaluated many times. xs:decimal and xs:integer are
// exact (Decimal), xs:double is binary; regular expressions take XML Schema's syntax.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "decimal.h"
#include "xml_document.h"

namespace vexo::einvoice::xpath {

// A node: the document, an element, one of its attributes, or its text.
struct Node {
    enum Kind : uint8_t { kDocument, kElement, kAttribute, kText };
    Kind kind = kDocument;
    const xml::Element* element =
        nullptr;             // the element, the attribute's owner or the text's parent
    uint32_t attribute = 0;  // index into element->attributes
    bool operator==(const Node& o) const {
        return kind == o.kind && element == o.element && attribute == o.attribute;
    }
};

enum class Type : uint8_t {
    kNode,
    kString,
    kUntyped,
    kBoolean,
    kInteger,
    kDecimal,
    kDouble,
    kDate
};

struct Item {
    Type type = Type::kString;
    Node node;
    bool boolean = false;
    double dbl = 0;
    Decimal number;    // kInteger, kDecimal
    std::string text;  // kString, kUntyped, kDate (yyyy-mm-dd)

    static Item Of(Node n) {
        Item i;
        i.type = Type::kNode;
        i.node = n;
        return i;
    }
    static Item String(std::string s, Type t = Type::kString) {
        Item i;
        i.type = t;
        i.text = std::move(s);
        return i;
    }
    static Item Bool(bool b) {
        Item i;
        i.type = Type::kBoolean;
        i.boolean = b;
        return i;
    }
    static Item Integer(Decimal d) {
        Item i;
        i.type = Type::kInteger;
        i.number = std::move(d);
        return i;
    }
    static Item Dec(Decimal d) {
        Item i;
        i.type = Type::kDecimal;
        i.number = std::move(d);
        return i;
    }
    static Item Double(double d) {
        Item i;
        i.type = Type::kDouble;
        i.dbl = d;
        return i;
    }
};
using Sequence = std::vector<Item>;

// A dynamic or static error, with XPath's code ("FORG0001") in the text.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Ast;
class Expression {
public:
    Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;
    ~Expression();
    const Ast* tree() const { return tree_.get(); }
    explicit operator bool() const { return tree_ != nullptr; }

private:
    friend Expression Compile(std::string_view,
                              const std::map<std::string, std::string, std::less<>>&);
    std::unique_ptr<Ast> tree_;
};

using Namespaces = std::map<std::string, std::string, std::less<>>;  // prefix -> URI

// Throws Error on a syntax error or an unbound prefix.
Expression Compile(std::string_view text, const Namespaces& namespaces);

// Per document: every expanded name numbered once, so a name test compares two numbers, and the
// elements by name, for //name.
class DocumentIndex {
public:
    static constexpr uint32_t kNoName = 0xFFFFFFFEu;  // a name the document does not use

    explicit DocumentIndex(const xml::Document& document);
    const xml::Document& document() const { return document_; }
    const std::vector<const xml::Element*>& Named(std::string_view ns,
                                                  std::string_view local) const;
    const std::vector<const xml::Element*>& All() const { return all_; }

    // Whether the element is this document's.
    bool Holds(const xml::Element* e) const {
        return e && e->order < all_.size() && all_[e->order] == e;
    }
    uint32_t NameOf(std::string_view ns, std::string_view local) const;  // kNoName when unused
    size_t NameCount() const { return by_name_.size(); }  // names are numbered 0…NameCount()-1
    uint32_t ElementName(const xml::Element& e) const { return element_names_[e.order]; }
    uint32_t AttributeName(const xml::Element& e, uint32_t attribute) const {
        return attribute_names_[attribute_base_[e.order] + attribute];
    }
    // NameOf for a compiled name test (numbered by the compiler), looked up once per document.
    uint32_t TestName(uint32_t test, std::string_view ns, std::string_view local) const {
        if (test < test_names_.size() && test_names_[test] != kUnknown) return test_names_[test];
        return LookUpTestName(test, ns, local);
    }

private:
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
    uint32_t Intern(std::string_view ns, std::string_view local);
    uint32_t LookUpTestName(uint32_t test, std::string_view ns, std::string_view local) const;

    const xml::Document& document_;
    std::vector<const xml::Element*> all_;  // document order: all_[e->order] == e
    // local name -> (namespace, number); the views point into the document
    std::unordered_map<std::string_view, std::vector<std::pair<std::string_view, uint32_t>>> names_;
    std::vector<std::vector<const xml::Element*>> by_name_;  // by number
    std::vector<uint32_t> element_names_;                    // by element order
    std::vector<uint32_t> attribute_names_;
    std::vector<uint32_t> attribute_base_;  // by element order: its first attribute's place
    mutable std::vector<uint32_t> test_names_;
    std::vector<const xml::Element*> none_;
};

// What an evaluation may ask of its caller: variables not bound inside the expression and
// functions that are not built in (both by lexical name, as the rules write them).
struct Environment {
    const DocumentIndex* index = nullptr;
    std::function<const Sequence*(std::string_view name)> variable;
    std::function<bool(std::string_view name, std::vector<Sequence>& arguments, Sequence& result)>
        function;
    // Paths from the root that depend on nothing but the document, evaluated once per document
    // (as Saxon lifts them out of loops): the caller keeps this for one document.
    std::map<const void*, Sequence>* document_paths = nullptr;
    // Whether such a path selects anything, where only that is asked (kept like document_paths).
    std::map<const void*, bool>* document_exists = nullptr;
    // Per predicate that depends on its node alone, per element (by order): -1 not asked yet,
    // 0 false, 1 true. Kept like document_paths, and shared only by expressions compiled with
    // the same namespaces.
    std::vector<std::vector<int8_t>>* predicate_values = nullptr;
};

Sequence Evaluate(const Expression& e, const Environment& env, const Item& context);
bool EvaluateBoolean(const Expression& e, const Environment& env, const Item& context);
// Whether the node matches the expression read as an XSLT match pattern.
bool Matches(const Expression& pattern, const Environment& env, const Node& node);
// The local names of the elements a match pattern can match; false when it can match any.
bool PatternLocalNames(const Expression& pattern, std::vector<std::string>& names);
// The expanded names (namespace, local name) a document must use for the expression to be true
// as a test; none where that cannot be told. A document without one of them makes it false
// without an evaluation, and without hiding an error an evaluation would raise.
std::vector<std::pair<std::string, std::string>> NamesNeeded(const Expression& e);
// False when a node of this name (namespace, prefix, local name) cannot match the pattern: its
// last step names another, or a part of that step's predicates that depends on the name fails.
bool PatternMayMatchName(const Expression& pattern, const Environment& env, const Node& node);
// Whether a node matches depends on its name alone (namespace, prefix, local name).
bool PatternDependsOnNameOnly(const Expression& pattern);
// Whether an element matches depends on the expanded names of it and its ancestors alone: steps
// by name down from the root, without predicates.
bool PatternDependsOnAncestryOnly(const Expression& pattern);
// Whether the pattern's steps are such steps, predicates allowed: its skeleton, the pattern with
// the predicates left out, then depends on the ancestry alone, and a node it does not match
// cannot match the pattern.
bool PatternHasAncestrySkeleton(const Expression& pattern);
bool MatchesSkeleton(const Expression& pattern, const Environment& env, const Node& node);

std::string StringValue(const Item& item);
bool EffectiveBoolean(const Sequence& s);
std::string StringOf(const Sequence& s);  // string-join of the items' string values by " "
// The item converted to a declared parameter or variable type ("xs:decimal", "xs:string?", …).
Sequence Convert(Sequence value, std::string_view type);

}  // namespace vexo::einvoice::xpath
