// Reading an e-invoice: the binding of its syntax walked backwards over the parsed XML.

#include "incoming.h"

#include <algorithm>
#include <unordered_map>

#include "binding.h"
#include "terms.h"
#include "xml_document.h"

namespace vexo::einvoice {
namespace {

constexpr std::string_view kCiiNs = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr std::string_view kUblInvoiceNs = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view kUblCreditNs =
    "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
constexpr size_t kMaxUnread = 20;

std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a number is written as Decimal::Text writes it already: no leading zero, no trailing
// zero after the point, no "-0". Most are, and need not be parsed.
bool ShortestText(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    const size_t integer = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == integer || (text[integer] == '0' && i - integer > 1)) return false;
    if (i == text.size()) return !(negative && text[integer] == '0');
    if (text[i] != '.' || i + 1 == text.size() || text.back() == '0') return false;
    for (++i; i < text.size(); ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

// Numbers as Vexo writes them ("10.000" is 10).
std::string Normal(const Term* t, std::string_view value) {
    if (!t) return std::string(value);
    if (t->kind == Kind::Amount || t->kind == Kind::Quantity || t->kind == Kind::Price ||
        t->kind == Kind::Percent) {
        if (ShortestText(value)) return std::string(value);
        if (auto d = Decimal::Parse(value)) return d->Text();
    }
    return std::string(value);
}

class Reader {
public:
    Reader(Document document, Group& root, std::vector<std::string>& unread)
        : document_(document), unread_(unread) {
        scopes_.push_back(&root);
    }

    void Children(const Node& n, const xml::Element& e) {
        if (e.children.empty()) return;
        const ByName& index = Index(n);
        for (const xml::Element* c : e.children) {
            const Node* k = Choose(index, *c);
            if (!k) {
                Unread(*c);
                continue;
            }
            Read(*k, *c);
        }
    }

private:
    void Unread(const xml::Element& e) {
        if (unread_.size() >= kMaxUnread) return;
        std::string path;
        for (const xml::Element* at = &e; at; at = at->parent)
            path = (at->prefix.empty() ? "" : at->prefix + ":") + at->local +
                   (path.empty() ? "" : "/" + path);
        unread_.push_back("Zeile " + std::to_string(e.line) + ": " + path);
    }

    std::string_view Local(const Node& k) const {
        return document_ == Document::CreditNote ? k.credit_local : k.local;
    }
    bool Named(const Node& k, const xml::Element& e) const {
        if (k.tag.empty()) return false;
        if (k.document != Document::Both && k.document != document_) return false;
        return Local(k) == e.local && k.ns == e.ns;  // the short name first
    }

    // A binding's children by local name, in binding order, made when the parent is first met:
    // a line's element would otherwise be compared with every place of the line.
    using ByName = std::unordered_map<std::string_view, std::vector<const Node*>>;
    const ByName& Index(const Node& parent) {
        auto [at, made] = index_.try_emplace(&parent);
        if (made) {
            for (const Node& k : parent.children) {
                if (k.tag.empty() || (k.document != Document::Both && k.document != document_))
                    continue;
                at->second[Local(k)].push_back(&k);
            }
        }
        return at->second;
    }

    const Node* Choose(const ByName& index, const xml::Element& e) {
        const auto candidates = index.find(e.local);
        if (candidates == index.end()) return nullptr;
        const Node* fallback = nullptr;
        for (const Node* candidate : candidates->second) {
            const Node& k = *candidate;
            if (k.ns != e.ns) continue;
            if (k.keyed) {
                if (Matches(k, e)) return &k;
            } else if (!fallback) {
                fallback = &k;
            }
        }
        return fallback;
    }

    bool Matches(const Node& k, const xml::Element& e) const {
        for (const auto& a : k.attrs) {
            if (!a.key) continue;
            std::string_view want = a.fixed.empty() ? Get(a.ref) : a.fixed;
            const xml::Attribute* have = e.Attr(a.name);
            if (want.empty()) continue;  // a term not given tells nothing apart
            if (!have || Trim(have->value) != want) return false;
        }
        if (k.key && k.type == Node::Type::Fixed && Trim(e.text) != k.text) return false;
        for (const Node& kc : k.children) {
            bool key = (kc.type == Node::Type::Fixed && kc.key) ||
                       (kc.type == Node::Type::Leaf && kc.keyed) || (kc.fixed_only && kc.keyed);
            if (!key) continue;
            // A constant key must be there; a term's value tells apart only where it stands.
            bool fixed = kc.type == Node::Type::Fixed || kc.fixed_only ||
                         std::any_of(kc.attrs.begin(), kc.attrs.end(),
                                     [](const Node::Attr& a) { return a.key && !a.fixed.empty(); });
            bool named = false, found = false;
            for (const xml::Element* c : e.children) {
                if (!Named(kc, *c)) continue;
                named = true;
                if (Matches(kc, *c)) {
                    found = true;
                    break;
                }
            }
            if (!found && (fixed || named)) return false;
        }
        return true;
    }

    Group* At(const TermRef& r) {
        if (r.scope >= scopes_.size()) return nullptr;
        Group* g = scopes_[r.scope];
        for (const std::string& p : r.path) g = &g->Ensure(p);
        return g;
    }
    std::string_view Get(const TermRef& r) const {
        if (r.scope >= scopes_.size()) return {};
        const Group* g = scopes_[r.scope];
        for (const std::string& p : r.path)
            if (!(g = g->Sub(p))) return {};
        const std::string* value = g->Find(r.term);
        return value ? std::string_view(*value) : std::string_view();
    }
    void Set(const TermRef& r, std::string_view value) {
        if (r.Empty() || value.empty()) return;
        if (Group* g = At(r)) {
            auto at = g->terms.lower_bound(r.term);
            if (at == g->terms.end() || at->first != r.term)
                g->terms.emplace_hint(at, r.term, Normal(r.info, value));
        }
    }

    void Text(const Node& leaf, const xml::Element& e) {
        // A text stands as written (BT-20's cash discount ends with its line end); codes,
        // numbers and dates without the blanks around them.
        const Term* t = leaf.ref.info;
        std::string_view text =
            t && t->kind == Kind::Text ? std::string_view(e.text) : Trim(e.text);
        if (leaf.form == Node::Form::Date102) {
            if (text.size() == 8 && std::all_of(text.begin(), text.end(), IsDigit)) {
                const std::string date = std::string(text.substr(0, 4)) + "-" +
                                         std::string(text.substr(4, 2)) + "-" +
                                         std::string(text.substr(6, 2));
                Set(leaf.ref, date);
                return;
            }
        } else if (leaf.form == Node::Form::Note && text.size() > 2 && text[0] == '#') {
            size_t end = text.find('#', 1);
            if (end != std::string::npos && end > 1 && end <= 4) {
                Set(leaf.subject, text.substr(1, end - 1));
                text = text.substr(end + 1);
            }
        }
        Set(leaf.ref, text);
    }

    void Attributes(const Node& k, const xml::Element& e) {
        for (const auto& a : k.attrs)
            if (a.fixed.empty() && !a.key)
                if (const xml::Attribute* v = e.Attr(a.name)) Set(a.ref, Trim(v->value));
    }

    void Read(const Node& k, const xml::Element& e) {
        switch (k.type) {
            case Node::Type::Fixed: return;
            case Node::Type::Leaf:
                Text(k, e);
                Attributes(k, e);
                return;
            case Node::Type::Element:
                Attributes(k, e);
                Children(k, e);
                return;
            case Node::Type::Each: {
                Group* container = At(k.ref);
                if (!container) return;
                const Term* t = k.ref.info ? k.ref.info : FindTerm(k.ref.term);
                bool term = t && t->repeats;
                Group occurrence;
                std::vector<Group>* list = nullptr;
                if (term) {
                    scopes_.push_back(&occurrence);
                } else {
                    list = &container->groups[k.ref.term];
                    list->emplace_back();
                    scopes_.push_back(&list->back());
                }
                Attributes(k, e);
                if (k.children.size() == 1 && k.children[0].tag.empty())
                    Text(k.children[0], e);
                else
                    Children(k, e);
                scopes_.pop_back();
                if (term)
                    AddOccurrence(*container, k.ref.term, std::move(occurrence));
                else if (list->back().Empty())
                    list->pop_back();
                return;
            }
        }
    }

    Document document_;
    std::unordered_map<const Node*, ByName> index_;
    std::vector<Group*> scopes_;
    std::vector<std::string>& unread_;
};

void Refuse(IncomingInvoice& in, const std::string& what, const std::string& value = {}) {
    in.problems.push_back({"XML", "E-Rechnung", value, what});
}

// Drops the groups reading left empty (an element present without a value).
void Prune(Group& g) {
    for (auto it = g.groups.begin(); it != g.groups.end();) {
        auto& list = it->second;
        for (Group& sub : list) Prune(sub);
        list.erase(
            std::remove_if(list.begin(), list.end(), [](const Group& s) { return s.Empty(); }),
            list.end());
        it = list.empty() ? g.groups.erase(it) : std::next(it);
    }
}

}  // namespace

IncomingInvoice ReadInvoiceXml(std::string_view bytes) {
    xml::Limits limits;
    limits.max_elements = kMaxIncomingElements;
    xml::ParseResult parsed = xml::ParseViewing(bytes, limits);
    if (!parsed.document) {
        IncomingInvoice in;
        Refuse(in, parsed.error.empty() ? "ist kein lesbares XML" : parsed.error);
        return in;
    }
    return ReadInvoiceXml(*parsed.document);
}

IncomingInvoice ReadInvoiceXml(const xml::Document& parsed) {
    IncomingInvoice in;
    const xml::Element* root = parsed.Root();
    const Binding* binding = nullptr;
    Document document = Document::Invoice;
    if (root->ns == kCiiNs && root->local == "CrossIndustryInvoice") {
        binding = &CiiBinding();
        in.syntax = Syntax::Cii;
    } else if (root->ns == kUblInvoiceNs && root->local == "Invoice") {
        binding = &UblBinding();
        in.syntax = Syntax::Ubl;
    } else if (root->ns == kUblCreditNs && root->local == "CreditNote") {
        binding = &UblBinding();
        in.syntax = Syntax::Ubl;
        in.credit_note = true;
        document = Document::CreditNote;
    } else {
        Refuse(in,
               "ist keine E-Rechnung: erwartet wird eine CII-Rechnung (CrossIndustryInvoice) oder "
               "eine UBL-Rechnung (Invoice, CreditNote)",
               root->local);
        return in;
    }
    size_t lines = 0;
    for (const xml::Element* c : root->children)
        if (c->local == "InvoiceLine" || c->local == "CreditNoteLine") ++lines;
    if (root->local == "CrossIndustryInvoice")
        for (const xml::Element* c : root->children)
            if (c->local == "SupplyChainTradeTransaction")
                for (const xml::Element* l : c->children)
                    if (l->local == "IncludedSupplyChainTradeLineItem") ++lines;
    if (lines > kMaxIncomingLines) {
        Refuse(in, "hat mehr als " + std::to_string(kMaxIncomingLines) + " Positionen",
               std::to_string(lines));
        return in;
    }
    Reader reader(document, in.root, in.unread);
    reader.Children(binding->Root(), *root);
    Prune(in.root);
    in.specification = TopValue(in.root, "BT-24");
    in.profile = ProfileOfSpecification(in.specification);
    return in;
}

std::vector<Problem> CheckIncoming(const IncomingInvoice& incoming, Profile profile) {
    const Profile own = incoming.profile ? incoming.profile->profile : profile;
    Invoice invoice;
    std::vector<Problem> problems;
    // The checker fills defaults into the tree it checks; the lines, most of it, mostly need
    // none and are checked where they were read.
    const bool lines_as_read = LinesKeptAsRead(incoming.root);
    if (lines_as_read) {
        invoice.root.terms = incoming.root.terms;
        for (const auto& [id, list] : incoming.root.groups)
            if (id != "BG-25") invoice.root.groups.emplace(id, list);
    } else {
        invoice.root = incoming.root;
    }
    // The number and date are the sender's; the checker sees the invoice as written.
    invoice.root.terms.erase("BT-1");
    if (lines_as_read)
        CompleteReadLines(invoice, incoming.root.All("BG-25"), own, incoming.syntax, problems);
    else
        Complete(invoice, own, incoming.syntax, problems);
    return problems;
}

std::string IncomingJson(const IncomingInvoice& invoice) {
    return WriteJson(invoice.root);
}

}  // namespace vexo::einvoice
