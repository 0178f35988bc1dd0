#pragma once

// Where every business term stands in an XML syntax: one declaration per syntax (cii.cpp,
// ubl.cpp), a tree of elements in schema order whose leaves name their terms. The writers walk it
// forwards over the written tree (Written in model.h), the reader walks it backwards into the
// same tree. A term is found from the nearest repeating group around it (the line, the
// allowance, the account), through the groups that do not repeat.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexo::einvoice {

struct Group;
namespace xml {
struct Element;
}

// UBL writes an Invoice or a CreditNote; a node may stand in one of them only.
enum class Document { Both, Invoice, CreditNote };

// A term as a node finds it: the repeating group around (counted from the root) and the groups
// that do not repeat below it.
struct Term;

struct TermRef {
    std::string term;
    size_t scope = 0;
    std::vector<std::string> path;
    const Term* info = nullptr;  // its row, resolved once
    bool Empty() const { return term.empty(); }
};

struct Node {
    enum class Type {
        Element,  // written when anything inside has a value
        Leaf,     // the value of a term
        Fixed,    // a constant text, written when its element is
        Each,     // the element once per instance of a repeating group or term
    };
    enum class Form {
        Text,
        Date102,  // YYYYMMDD in the XML, YYYY-MM-DD in the tree
        Note,     // UBL's "#BT-21#BT-22"
    };
    struct Attr {
        std::string name;
        TermRef ref;              // a term's value, or
        std::string fixed;        // a constant
        bool key = false;         // reading: the element is this node's only when the value agrees
        bool first_only = false;  // only in the first instance of the repeating group around
    };

    Type type = Type::Element;
    std::string tag;         // "ram:ID"
    std::string credit_tag;  // the CreditNote's name where it differs
    TermRef ref;             // Leaf: its term; Each: the group or term it repeats
    TermRef subject;         // Form::Note: BT-21
    std::string text;        // Fixed
    Form form = Form::Text;
    std::vector<Attr> attrs;
    std::vector<Node> children;
    bool always = false;        // written even without a value inside (the schema needs it)
    bool at_least_one = false;  // Each: once even without an instance
    bool once = false;          // Each: the first instance only (the syntax holds one)
    bool first_only = false;    // only in the first instance of the repeating group around
    bool read_only = false;     // a place EN 16931 also allows, read but never written
    Document document = Document::Both;
    TermRef only_if, unless;  // written only when that term has a value / has none
    bool key = false;         // Fixed: reading takes the element only when the text agrees
    // Resolved when the binding is made.
    std::string ns, local, credit_local;
    bool keyed = false;       // a key inside: reading looks before it takes an element
    bool fixed_only = false;  // constants only inside: written whenever the element around is
    bool repeats = false;     // Each: over a term that repeats (BT-29), not a group

    Node&& Attribute(std::string name, std::string term) &&;
    Node&& FixedAttribute(std::string name, std::string value, bool key = false) &&;
    Node&& KeyAttribute(std::string name, std::string term) &&;  // a term's value as a key
    Node&& FirstOnlyAttribute(std::string name, std::string term) &&;
    Node&& If(std::string term) &&;
    Node&& Unless(std::string term) &&;
    Node&& Credit(std::string tag) &&;
    Node&& In(Document document) &&;
    Node&& FirstOnly() &&;
    Node&& ReadOnly() &&;
    Node&& Always() &&;
    Node&& AtLeastOne() &&;
    Node&& Once() &&;
    Node&& Date() &&;
    Node&& Key() &&;
};

// The declarations' words.
Node El(std::string tag, std::vector<Node> children);
Node Leaf(std::string tag, std::string term);
// Inside an Each: the repeated element's own text.
Node Self(std::string term);
Node Fixed(std::string tag, std::string text);
Node Each(std::string tag, std::string group, std::vector<Node> children);
Node NoteLeaf(std::string tag, std::string text_term, std::string subject_term);

class Binding {
public:
    // `prefixes`: the prefixes the tags use and their namespaces, the root's declarations.
    // `credit_namespace`: UBL's CreditNote has a default namespace of its own.
    Binding(Node root, std::vector<std::pair<std::string, std::string>> prefixes,
            std::string credit_namespace = {});

    // The tree as XML with BT-1 = number and BT-2 = issue_date; `document` picks UBL's Invoice
    // or CreditNote.
    std::string Write(const Group& tree, Document document, std::string_view number,
                      std::string_view issue_date) const;
    const Node& Root() const { return root_; }
    // What could not be resolved (a term that is no term, a path through a repeating group):
    // empty for a sound declaration; a test keeps it so.
    const std::vector<std::string>& Faults() const { return faults_; }
    // Every term a leaf or attribute names.
    std::vector<std::string> Terms() const;

private:
    Node root_;
    std::vector<std::pair<std::string, std::string>> prefixes_;
    std::string credit_namespace_;
    std::vector<std::string> faults_;
};

// The levels of sub-invoice lines (BG-DEX-01) below an invoice line the UBL binding holds;
// deeper ones are refused.
inline constexpr int kSubLineLevels = 6;

const Binding& CiiBinding();
const Binding& UblBinding();

}  // namespace vexo::einvoice
