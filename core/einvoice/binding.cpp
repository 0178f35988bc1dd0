#include "binding.h"

#include <algorithm>

#include "model.h"
#include "terms.h"
#include "xml_writer.h"

namespace vexo::einvoice {

Node&& Node::Attribute(std::string name, std::string term) && {
    attrs.push_back({std::move(name), TermRef{std::move(term), 0, {}, nullptr}, {}, false, false});
    return std::move(*this);
}
Node&& Node::FixedAttribute(std::string name, std::string value, bool is_key) && {
    attrs.push_back({std::move(name), TermRef{}, std::move(value), is_key, false});
    return std::move(*this);
}
Node&& Node::KeyAttribute(std::string name, std::string term) && {
    attrs.push_back({std::move(name), TermRef{std::move(term), 0, {}, nullptr}, {}, true, false});
    return std::move(*this);
}
Node&& Node::FirstOnlyAttribute(std::string name, std::string term) && {
    attrs.push_back({std::move(name), TermRef{std::move(term), 0, {}, nullptr}, {}, false, true});
    return std::move(*this);
}
Node&& Node::If(std::string term) && {
    only_if.term = std::move(term);
    return std::move(*this);
}
Node&& Node::Unless(std::string term) && {
    unless.term = std::move(term);
    return std::move(*this);
}
Node&& Node::Credit(std::string t) && {
    credit_tag = std::move(t);
    return std::move(*this);
}
Node&& Node::In(Document d) && {
    document = d;
    return std::move(*this);
}
Node&& Node::FirstOnly() && {
    first_only = true;
    return std::move(*this);
}
Node&& Node::ReadOnly() && {
    read_only = true;
    return std::move(*this);
}
Node&& Node::Always() && {
    always = true;
    return std::move(*this);
}
Node&& Node::AtLeastOne() && {
    at_least_one = true;
    return std::move(*this);
}
Node&& Node::Once() && {
    once = true;
    return std::move(*this);
}
Node&& Node::Date() && {
    form = Form::Date102;
    return std::move(*this);
}
Node&& Node::Key() && {
    key = true;
    return std::move(*this);
}

Node El(std::string tag, std::vector<Node> children) {
    Node n;
    n.type = Node::Type::Element;
    n.tag = std::move(tag);
    n.children = std::move(children);
    return n;
}

Node Leaf(std::string tag, std::string term) {
    Node n;
    n.type = Node::Type::Leaf;
    n.tag = std::move(tag);
    n.ref.term = std::move(term);
    return n;
}

Node Self(std::string term) {
    return Leaf("", std::move(term));
}

Node Fixed(std::string tag, std::string text) {
    Node n;
    n.type = Node::Type::Fixed;
    n.tag = std::move(tag);
    n.text = std::move(text);
    return n;
}

Node Each(std::string tag, std::string group, std::vector<Node> children) {
    Node n;
    n.type = Node::Type::Each;
    n.tag = std::move(tag);
    n.ref.term = std::move(group);
    n.children = std::move(children);
    return n;
}

Node NoteLeaf(std::string tag, std::string text_term, std::string subject_term) {
    Node n = Leaf(std::move(tag), std::move(text_term));
    n.form = Node::Form::Note;
    n.subject.term = std::move(subject_term);
    return n;
}

namespace {

// The group a term's value stands in: its parent; for a term that repeats, or a sub-term of
// one, the occurrence when one is open.
std::string_view Container(std::string_view id, const std::vector<std::string>& scopes) {
    std::string_view base = BaseTerm(id);
    const Term* b = FindTerm(base);
    if (b && b->repeats && std::find(scopes.begin(), scopes.end(), base) != scopes.end())
        return base;
    const Term* t = FindTerm(id);
    return t ? t->parent : std::string_view{};
}

class Resolver {
public:
    explicit Resolver(std::vector<std::string>& faults) : faults_(faults) {}

    void Node(einvoice::Node& n) {
        bool each = n.type == Node::Type::Each;
        Ref(n.ref, each);
        if (each)
            if (const Term* t = FindTerm(n.ref.term)) n.repeats = t->repeats;
        // An Each's element, attributes and conditions belong to its instance.
        if (each) scopes_.push_back(n.ref.term);
        Ref(n.subject, false);
        Ref(n.only_if, false);
        Ref(n.unless, false);
        for (auto& a : n.attrs) Ref(a.ref, false);
        n.keyed = n.key || std::any_of(n.attrs.begin(), n.attrs.end(),
                                       [](const Node::Attr& a) { return a.key; });
        for (auto& c : n.children) Node(c);
        if (each) scopes_.pop_back();
        n.fixed_only = n.type == Node::Type::Element && !n.children.empty() &&
                       std::all_of(n.children.begin(), n.children.end(), [](const auto& c) {
                           return c.type == Node::Type::Fixed || c.fixed_only;
                       });
        // Reading tells elements of one name apart by their keys: the element's own, its
        // leaves' and those of the constant wrappers inside it (UBL's cac:TaxScheme).
        for (const auto& c : n.children)
            if ((c.type == Node::Type::Fixed && c.key) || (c.type == Node::Type::Leaf && c.keyed) ||
                (c.fixed_only && c.keyed))
                n.keyed = true;
    }

    std::vector<std::string> scopes_{""};

private:
    void Ref(TermRef& r, bool group) {
        if (r.term.empty()) return;
        const Term* t = FindTerm(r.term);
        if (!t) {
            faults_.push_back(r.term + ": kein Begriff");
            return;
        }
        r.info = t;
        if (group && !(t->kind == Kind::Array || t->repeats)) {
            faults_.push_back(r.term + ": wiederholt sich nicht");
            return;
        }
        std::string_view container = group ? t->parent : Container(r.term, scopes_);
        // The groups from the container up to the top.
        std::vector<std::string_view> chain;
        for (std::string_view at = container;;) {
            chain.push_back(at);
            if (at.empty()) break;
            const Term* g = FindTerm(at);
            at = g ? g->parent : std::string_view{};
        }
        for (size_t i = scopes_.size(); i-- > 0;) {
            // A sub-invoice line stands for an invoice line: its terms are the line's.
            auto hit = std::find(chain.begin(), chain.end(), HeldGroup(scopes_[i]));
            if (hit == chain.end()) continue;
            r.scope = i;
            r.path.clear();
            for (auto it = chain.begin(); it != hit; ++it) {
                const Term* g = FindTerm(*it);
                if (g && g->kind == Kind::Array && *it != scopes_[i])
                    faults_.push_back(r.term + ": liegt in " + std::string(*it) +
                                      ", das sich wiederholt");
                r.path.insert(r.path.begin(), std::string(*it));
            }
            return;
        }
        faults_.push_back(r.term + ": nicht erreichbar");
    }

    std::vector<std::string>& faults_;
};

void Names(Node& n, const std::vector<std::pair<std::string, std::string>>& prefixes,
           std::vector<std::string>& faults) {
    auto split = [&](const std::string& tag, std::string& ns, std::string& local) {
        size_t colon = tag.find(':');
        std::string prefix = colon == std::string::npos ? "" : tag.substr(0, colon);
        local = colon == std::string::npos ? tag : tag.substr(colon + 1);
        for (const auto& [p, uri] : prefixes)
            if (p == prefix) {
                ns = uri;
                return;
            }
        faults.push_back(tag + ": Präfix ohne Namensraum");
    };
    std::string ignored;
    if (n.tag.empty()) return;  // an Each's own text
    split(n.tag, n.ns, n.local);
    n.credit_local = n.local;
    if (!n.credit_tag.empty()) split(n.credit_tag, ignored, n.credit_local);
    for (auto& c : n.children) Names(c, prefixes, faults);
}

struct Scope {
    const Group* group;
    size_t index;
};

class Writer {
public:
    Writer(const Group& tree, Document document, const std::string& credit_namespace,
           std::string_view number, std::string_view issue_date)
        : document_(document),
          credit_namespace_(credit_namespace),
          number_(number),
          issue_date_(issue_date) {
        scopes_.push_back({&tree, 0});
        x_.Reserve(16384 + tree.All("BG-25").size() * 1536);
    }

    void Write(const Node& n) {
        if (!Stands(n)) return;
        switch (n.type) {
            case Node::Type::Fixed: x_.Leaf(Tag(n), n.text, Attributes(n)); return;
            case Node::Type::Leaf: {
                const std::string* v = Value(n.ref);
                if (!v || v->empty()) return;
                x_.Leaf(Tag(n), Shown(n, *v), Attributes(n));
                ++values_;
                return;
            }
            case Node::Type::Element: {
                // Written, then taken back when nothing inside had a value: one pass.
                XmlWriter::Mark mark = x_.Here();
                size_t values = values_;
                x_.Open(Tag(n), Attributes(n));
                for (const Node& c : n.children) Write(c);
                if (values_ == values && !n.always && !n.fixed_only)
                    x_.Back(mark);
                else
                    x_.Close();
                return;
            }
            case Node::Type::Each:
                ForEach(n, [&] {
                    if (const Node* self = SelfOf(n)) {
                        if (const std::string* v = Value(self->ref); v && !v->empty()) {
                            x_.Leaf(Tag(n), Shown(*self, *v), Attributes(n));
                            ++values_;
                        }
                        return false;
                    }
                    XmlWriter::Mark mark = x_.Here();
                    size_t values = values_;
                    x_.Open(Tag(n), Attributes(n));
                    for (const Node& c : n.children) Write(c);
                    if (values_ == values && !n.always)
                        x_.Back(mark);
                    else
                        x_.Close();
                    return false;
                });
                return;
        }
    }

    std::string Finish() { return x_.Finish(); }

private:
    std::string_view Tag(const Node& n) const {
        return document_ == Document::CreditNote && !n.credit_tag.empty() ? n.credit_tag : n.tag;
    }

    static const Node* SelfOf(const Node& n) {
        return n.children.size() == 1 && n.children[0].tag.empty() ? &n.children[0] : nullptr;
    }

    const Group* At(const TermRef& r) const {
        const Group* g = scopes_[r.scope].group;
        for (const std::string& p : r.path) {
            if (!g) return nullptr;
            g = g->Sub(p);
        }
        return g;
    }
    const std::string* Value(const TermRef& r) const {
        if (r.scope == 0 && r.path.empty() && r.term.size() == 4 && r.term[3] <= '2' &&
            r.term[3] >= '1' && r.term.compare(0, 3, "BT-") == 0)
            return r.term[3] == '1' ? &number_ : &issue_date_;  // BT-1, BT-2: the caller's
        const Group* g = At(r);
        return g ? g->Find(r.term) : nullptr;
    }

    // Whether the node belongs to this document and its conditions hold.
    bool Stands(const Node& n) const {
        if (n.read_only) return false;
        if (n.document != Document::Both && n.document != document_) return false;
        if (n.first_only && scopes_.back().index != 0) return false;
        if (n.type == Node::Type::Each) return true;  // its conditions are its instances'
        if (!n.only_if.Empty() && !Value(n.only_if)) return false;
        if (!n.unless.Empty() && Value(n.unless)) return false;
        return true;
    }

    std::string Shown(const Node& n, const std::string& v) const {
        if (n.form == Node::Form::Date102) {
            std::string d = v;
            d.erase(std::remove(d.begin(), d.end(), '-'), d.end());
            return d;
        }
        if (n.form == Node::Form::Note) {
            const std::string* subject = Value(n.subject);
            return subject && !subject->empty() ? "#" + *subject + "#" + v : v;
        }
        return v;
    }

    XmlWriter::Attributes Attributes(const Node& n) const {
        XmlWriter::Attributes out;
        for (const auto& a : n.attrs) {
            if (a.first_only && scopes_.back().index != 0) continue;
            if (a.name == "xmlns" && document_ == Document::CreditNote &&
                !credit_namespace_.empty()) {
                out.emplace_back(a.name, credit_namespace_);
            } else if (!a.fixed.empty()) {
                out.emplace_back(a.name, a.fixed);
            } else if (const std::string* v = Value(a.ref); v && !v->empty()) {
                out.emplace_back(a.name, *v);
            }
        }
        return out;
    }

    // Calls `body` with each instance's scope open; stops when it returns true.
    template <typename Body>
    bool ForEach(const Node& n, Body body) {
        const Group* container = At(n.ref);
        std::vector<Group> occurrences;
        const std::vector<Group>* list = nullptr;
        static const std::vector<Group> none;
        if (!container) {
            list = &none;
        } else if (n.repeats) {
            occurrences = Occurrences(*container, n.ref.term);
            list = &occurrences;
        } else {
            list = &container->All(n.ref.term);
        }
        static const Group empty;
        size_t count = list->empty() && n.at_least_one ? 1 : list->size();
        if (n.once) count = std::min<size_t>(count, 1);
        for (size_t i = 0; i < count; ++i) {
            scopes_.push_back({list->empty() ? &empty : &(*list)[i], i});
            bool stop = (n.only_if.Empty() || Value(n.only_if)) &&
                        (n.unless.Empty() || !Value(n.unless)) && body();
            scopes_.pop_back();
            if (stop) return true;
        }
        return false;
    }

    Document document_;
    size_t values_ = 0;  // the leaves with a value written so far
    const std::string& credit_namespace_;
    const std::string number_, issue_date_;
    std::vector<Scope> scopes_;
    XmlWriter x_;
};

void CollectTerms(const Node& n, std::vector<std::string>& out) {
    auto add = [&out](const TermRef& r) {
        if (!r.Empty()) out.push_back(r.term);
    };
    if (n.type == Node::Type::Leaf) add(n.ref);
    add(n.subject);
    for (const auto& a : n.attrs) add(a.ref);
    for (const Node& c : n.children) CollectTerms(c, out);
}

}  // namespace

Binding::Binding(Node root, std::vector<std::pair<std::string, std::string>> prefixes,
                 std::string credit_namespace)
    : root_(std::move(root)),
      prefixes_(std::move(prefixes)),
      credit_namespace_(std::move(credit_namespace)) {
    Resolver(faults_).Node(root_);
    Names(root_, prefixes_, faults_);
    // The namespace declarations on the root element.
    std::vector<Node::Attr> declarations;
    for (const auto& [prefix, uri] : prefixes_)
        declarations.push_back(
            {prefix.empty() ? "xmlns" : "xmlns:" + prefix, TermRef{}, uri, false, false});
    root_.attrs.insert(root_.attrs.begin(), declarations.begin(), declarations.end());
}

std::string Binding::Write(const Group& tree, Document document, std::string_view number,
                           std::string_view issue_date) const {
    Writer w(tree, document, credit_namespace_, number, issue_date);
    w.Write(root_);
    return w.Finish();
}

std::vector<std::string> Binding::Terms() const {
    std::vector<std::string> out;
    CollectTerms(root_, out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace vexo::einvoice
