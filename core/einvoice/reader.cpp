// FILE.json into the term tree: every key placed by the term table, numbers kept as their
// literal text, and the tree written back as FILE.json.

#include <nlohmann/json.hpp>

#include "model.h"
#include "terms.h"

namespace vexo::einvoice {
namespace {

// A JSON value as parsed, numbers as their literal text.
struct JValue {
    enum Type { Null, Bool, Number, String, Object, Array } type = Null;
    std::string text;
    bool flag = false;
    std::vector<std::pair<std::string, JValue>> members;
    std::vector<JValue> items;
};

constexpr size_t kMaxDepth = 32;

// Builds JValues; nlohmann hands a float over with its literal text, so nothing passes through
// a double.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit Builder(JValue& root) : root_(root) {}

    bool null() override { return Put(JValue{}); }
    bool boolean(bool v) override {
        JValue j;
        j.type = JValue::Bool;
        j.flag = v;
        return Put(std::move(j));
    }
    bool number_integer(number_integer_t v) override { return Number(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Number(std::to_string(v)); }
    bool number_float(number_float_t, const string_t& s) override { return Number(s); }
    bool string(string_t& s) override {
        JValue j;
        j.type = JValue::String;
        j.text = s;
        return Put(std::move(j));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        JValue j;
        j.type = JValue::Object;
        return Open(std::move(j));
    }
    bool key(string_t& k) override {
        stack_.back()->members.emplace_back(k, JValue{});
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        JValue j;
        j.type = JValue::Array;
        return Open(std::move(j));
    }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        error_ = "ist kein gültiges JSON (Fehler bei Zeichen " + std::to_string(position) + ")";
        return false;
    }

    const std::string& error() const { return error_; }
    bool too_deep() const { return too_deep_; }

private:
    bool Number(const std::string& literal) {
        JValue j;
        j.type = JValue::Number;
        j.text = literal;
        return Put(std::move(j));
    }
    JValue* Slot() {
        if (stack_.empty()) return &root_;
        JValue* top = stack_.back();
        if (top->type == JValue::Array) {
            top->items.emplace_back();
            return &top->items.back();
        }
        return &top->members.back().second;
    }
    bool Put(JValue v) {
        *Slot() = std::move(v);
        return true;
    }
    bool Open(JValue v) {
        if (stack_.size() >= kMaxDepth) {
            too_deep_ = true;
            return false;
        }
        JValue* slot = Slot();
        *slot = std::move(v);
        stack_.push_back(slot);
        return true;
    }

    JValue& root_;
    std::vector<JValue*> stack_;
    std::string error_;
    bool too_deep_ = false;
};

void Add(std::vector<Problem>& problems, const std::string& term, const std::string& value,
         const std::string& what) {
    problems.push_back(
        {term, std::string(GermanName(term) == term ? "" : GermanName(term)), value, what});
}

// "BG-25 › BG-29": where a term stands.
std::string Where(const Term& t) {
    std::string where;
    for (const Term* g = FindTerm(t.parent); g;
         g = g->parent.empty() ? nullptr : FindTerm(g->parent))
        where = std::string(g->id) + (where.empty() ? "" : " › ") + where;
    return where.empty() ? "die oberste Ebene" : where;
}

// Groups that repeat in EN 16931 but were read as one object before: an object, or their terms
// given in the group around, still read, as the first instance.
bool ReadAsOne(std::string_view id) {
    return id == "BG-3";
}

// The groups from `group` down to the term's own group, when the term may stand in `group`:
// every group in between must be one that does not repeat.
std::optional<std::vector<std::string>> PathFrom(const std::string& group, const Term& t) {
    std::vector<std::string> path;
    std::string_view at = t.parent;
    while (at != HeldGroup(group)) {
        if (at.empty()) return std::nullopt;
        const Term* g = FindTerm(at);
        if (!g || (g->kind == Kind::Array && !ReadAsOne(at))) return std::nullopt;
        path.insert(path.begin(), std::string(at));
        at = g->parent;
    }
    return path;
}

std::string Shown(const JValue& v) {
    switch (v.type) {
        case JValue::Null: return "null";
        case JValue::Bool: return v.flag ? "true" : "false";
        case JValue::Number:
        case JValue::String: return v.text;
        case JValue::Object: return "{…}";
        case JValue::Array: return "[…]";
    }
    return {};
}

void ReadObject(const JValue& object, Group& into, const std::string& group,
                std::vector<Problem>& problems);

void ReadMember(const std::string& key, const JValue& value, Group& into, const std::string& group,
                std::vector<Problem>& problems) {
    const Term* t = FindTerm(key);
    if (!t) {
        problems.push_back({key, "", Shown(value), "ist kein bekannter Schlüssel"});
        return;
    }
    if (t->use == Use::Never) {
        Add(problems, key, Shown(value), "wird nicht angegeben: Vexo vergibt die Rechnungsnummer");
        return;
    }
    auto path = PathFrom(group, *t);
    if (!path) {
        Add(problems, key, Shown(value), "steht an falscher Stelle: gehört in " + Where(*t));
        return;
    }
    Group* at = &into;
    for (const std::string& g : *path) at = &at->Ensure(g);

    switch (t->kind) {
        case Kind::Group:
            if (value.type != JValue::Object) {
                Add(problems, key, Shown(value), "muss ein Objekt {…} sein");
                return;
            }
            ReadObject(value, at->Ensure(key), key, problems);
            return;
        case Kind::Array: {
            if (value.type == JValue::Object && ReadAsOne(key)) {
                ReadObject(value, at->Ensure(key), key, problems);
                return;
            }
            if (value.type != JValue::Array) {
                Add(problems, key, Shown(value), "muss eine Liste […] sein");
                return;
            }
            auto& list = at->groups[key];
            if (!list.empty()) {
                Add(problems, key, "", "ist mehrfach angegeben");
                return;
            }
            for (const JValue& item : value.items) {
                if (item.type != JValue::Object) {
                    Add(problems, key, Shown(item),
                        "die Einträge der Liste müssen Objekte {…} sein");
                    continue;
                }
                list.emplace_back();
                ReadObject(item, list.back(), key, problems);
            }
            return;
        }
        default: break;
    }

    if (t->repeats && value.type == JValue::Array) {
        // Several occurrences: values, or objects of the term and its sub-terms.
        for (const JValue& item : value.items) {
            Group occurrence;
            if (item.type == JValue::Object) {
                for (const auto& [k, v] : item.members) {
                    if (BaseTerm(k) != key || v.type == JValue::Object || v.type == JValue::Array) {
                        Add(problems, key, Shown(v),
                            "die Einträge nennen nur " + key + " und seine Schemata");
                        continue;
                    }
                    occurrence.terms[k] = v.type == JValue::String ? v.text : Shown(v);
                }
            } else if (item.type == JValue::String || item.type == JValue::Number) {
                occurrence.terms[key] = item.text;
            } else {
                Add(problems, key, Shown(item), "die Einträge müssen Texte oder Objekte sein");
                continue;
            }
            if (!occurrence.Has(key)) {
                Add(problems, key, "", "fehlt in einem Eintrag der Liste");
                continue;
            }
            AddOccurrence(*at, key, std::move(occurrence));
        }
        return;
    }
    std::string text;
    if (t->kind == Kind::Flag) {
        if (value.type != JValue::Bool) {
            Add(problems, key, Shown(value), "muss true oder false sein");
            return;
        }
        text = value.flag ? "true" : "false";
    } else if (value.type == JValue::String) {
        text = value.text;
    } else if (value.type == JValue::Number) {
        // The literal, exact; an exponent written out.
        auto d = Decimal::Parse(value.text, true);
        if (!d) {
            Add(problems, key, value.text, "ist als Zahl zu groß oder zu klein");
            return;
        }
        text = d->Text();
    } else {
        Add(problems, key, Shown(value), "muss ein Text oder eine Zahl sein");
        return;
    }
    if (!at->terms.emplace(key, text).second) Add(problems, key, text, "ist mehrfach angegeben");
}

void ReadObject(const JValue& object, Group& into, const std::string& group,
                std::vector<Problem>& problems) {
    for (const auto& [key, value] : object.members) ReadMember(key, value, into, group, problems);
}

nlohmann::ordered_json GroupJson(const Group& g, std::string_view id) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const Term* t : Children(id)) {
        if (t->use != Use::Input) continue;
        std::string key(t->id);
        if (t->kind == Kind::Group) {
            if (const Group* sub = g.Sub(key); sub && !sub->Empty()) {
                auto j = GroupJson(*sub, t->id);
                if (!j.empty()) out[key] = std::move(j);
            }
        } else if (t->kind == Kind::Array) {
            const auto& list = g.All(key);
            if (list.empty()) continue;
            auto a = nlohmann::ordered_json::array();
            for (const Group& item : list) a.push_back(GroupJson(item, t->id));
            out[key] = std::move(a);
        } else if (t->repeats && !g.All(key).empty()) {
            auto a = nlohmann::ordered_json::array();
            for (const Group& o : Occurrences(g, key)) {
                nlohmann::ordered_json item = nlohmann::ordered_json::object();
                for (const auto& [term, value] : o.terms) item[term] = value;
                a.push_back(std::move(item));
            }
            out[key] = std::move(a);
        } else if (const Term* base = FindTerm(BaseTerm(key));
                   base && base != t && base->repeats && !g.All(base->id).empty()) {
            continue;  // a sub-term of a repeating term: in the term's list
        } else if (const std::string* v = g.Find(key)) {
            if (t->kind == Kind::Flag)
                out[key] = *v == "true";
            else
                out[key] = *v;
        }
    }
    return out;
}

}  // namespace

const std::string* Group::Find(std::string_view id) const {
    auto it = terms.find(id);
    return it == terms.end() ? nullptr : &it->second;
}

std::string Group::Value(std::string_view id) const {
    const std::string* v = Find(id);
    return v ? *v : std::string();
}

const Group* Group::Sub(std::string_view id) const {
    auto it = groups.find(id);
    return it == groups.end() || it->second.empty() ? nullptr : &it->second.front();
}

const std::vector<Group>& Group::All(std::string_view id) const {
    static const std::vector<Group> none;
    auto it = groups.find(id);
    return it == groups.end() ? none : it->second;
}

Group& Group::Ensure(std::string_view id) {
    // One search, its place the hint for a new one: reading makes each line's groups here.
    auto it = groups.lower_bound(id);
    if (it == groups.end() || it->first != id)
        it = groups.emplace_hint(it, std::string(id), std::vector<Group>());
    auto& list = it->second;
    if (list.empty()) list.emplace_back();
    return list.front();
}

bool Group::Empty() const {
    if (!terms.empty()) return false;
    for (const auto& [id, list] : groups)
        for (const Group& g : list)
            if (!g.Empty()) return false;
    return true;
}

std::vector<Group> Occurrences(const Group& group, std::string_view term) {
    std::vector<Group> out;
    if (const std::string* first = group.Find(term)) {
        Group g;
        for (const auto& [id, value] : group.terms)
            if (BaseTerm(id) == term) g.terms.emplace(id, value);
        out.push_back(std::move(g));
        (void)first;
    }
    for (const Group& more : group.All(term)) out.push_back(more);
    return out;
}

void AddOccurrence(Group& group, std::string_view term, Group occurrence) {
    if (occurrence.terms.empty()) return;
    if (!group.Has(term)) {
        for (auto& [id, value] : occurrence.terms) group.terms.emplace(id, value);
        return;
    }
    group.groups[std::string(term)].push_back(std::move(occurrence));
}

std::string TopValue(const Group& root, const std::string& id) {
    const Term* t = FindTerm(id);
    if (!t) return {};
    std::vector<std::string> path;
    for (std::string_view at = t->parent; !at.empty(); at = FindTerm(at)->parent)
        path.insert(path.begin(), std::string(at));
    const Group* g = &root;
    for (const std::string& p : path)
        if (!(g = g->Sub(p))) return {};
    return g->Value(id);
}

void ReadJson(std::string_view text, Group& root, std::vector<Problem>& problems) {
    JValue parsed;
    Builder builder(parsed);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        std::string what = builder.too_deep()        ? "ist zu tief verschachtelt"
                           : builder.error().empty() ? "ist kein gültiges JSON"
                                                     : builder.error();
        problems.push_back({"FILE.json", "Eingabe", "", what});
        return;
    }
    if (parsed.type != JValue::Object) {
        problems.push_back({"FILE.json", "Eingabe", Shown(parsed), "muss ein Objekt {…} sein"});
        return;
    }
    ReadObject(parsed, root, "", problems);
}

std::string WriteJson(const Group& root) {
    return GroupJson(root, "").dump(2) + "\n";
}

void MergeSeller(const TermValues& seller, Group& root, std::vector<Problem>& problems) {
    // Payment instructions go together: an input that says how to pay takes none of the
    // seller's, so a direct debit never gets the seller's transfer account beside it.
    const Group* input_payment = root.Sub("BG-16");
    bool own_payment = input_payment && input_payment->Has("BT-81");
    bool own_accounts = input_payment && !input_payment->All("BG-17").empty();
    for (const auto& [key, raw] : seller) {
        const Term* t = FindTerm(key);
        if (!t || !IsSellerTerm(key) || t->kind == Kind::Group || t->kind == Kind::Array) {
            problems.push_back({key, t ? std::string(t->name) : "", raw,
                                "gehört nicht zu den Angaben des Rechnungsstellers"});
            continue;
        }
        if (IsWithin(key, "BG-16") && (own_payment || (own_accounts && IsWithin(key, "BG-17"))))
            continue;
        std::string value = raw;
        if (t->kind == Kind::Flag) {
            if (value == "1" || value == "true" || value == "ja")
                value = "true";
            else if (value == "0" || value == "false" || value == "nein")
                value = "false";
            else {
                Add(problems, key, raw, "muss ja oder nein sein");
                continue;
            }
        }
        std::vector<std::string> path;
        for (std::string_view at = t->parent; !at.empty(); at = FindTerm(at)->parent)
            path.insert(path.begin(), std::string(at));
        Group* g = &root;
        for (const std::string& p : path) g = &g->Ensure(p);
        g->terms.emplace(key, value);  // the input's own value stays
    }
}

}  // namespace vexo::einvoice
