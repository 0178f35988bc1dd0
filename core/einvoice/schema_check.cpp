#include "schema_check.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Helpers in a namespace of their own: unity builds put this file beside others.
namespace vexo::einvoice::xsd {
namespace {

// The row types of schema_tables.inc.
enum class Builtin : uint8_t {
    String,
    NormalizedString,
    Token,
    Decimal,
    Integer,
    Date,
    DateTime,
    Time,
    Boolean,
    Base64Binary,
    AnyUri,
    Language,
};
enum class Particle : uint8_t { Sequence, Choice, Element, Any };
enum class Process : uint8_t { Strict, Lax, Skip };
constexpr uint32_t kUnbounded = UINT32_MAX;

struct SimpleTypeRow {
    const char* name;
    Builtin builtin;
    int32_t length, min_length, max_length;  // -1: no such facet
    uint32_t first_enumeration, enumeration_count;
};
struct AttributeRow {
    int ns;  // index into kNamespaces
    const char* name;
    int type;  // index into kSimpleTypes
    bool required;
    const char* fixed;  // nullptr: no fixed value
};
struct ComplexTypeRow {
    const char* name;
    int simple;    // simple content's type, -1 for element content
    int particle;  // the content model, -1 for none (empty or simple content)
    uint32_t first_attribute, attribute_count;
    bool mixed;
    bool any;  // xsd:anyType: anything goes, children checked laxly
};
struct ParticleRow {
    Particle kind;
    uint32_t min, max;
    uint32_t first_child, child_count;  // groups: their particles in kParticleChildren
    int ns;  // element: its namespace; wildcard: ##other than this, -1 ##any
    const char* local;
    int type;  // element: complex type index, or -1 - simple type index
    Process process;
};
struct GlobalElementRow {
    int ns;
    const char* local;
    int type;
};

#include "schema_tables.inc"

constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string Collapse(std::string_view value) {
    std::string out;
    bool space = false;
    for (char c : value) {
        if (IsXmlSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

size_t CodePoints(std::string_view value) {
    size_t n = 0;
    for (char c : value) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool Digits(std::string_view text, size_t at, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (at + i >= text.size() || text[at + i] < '0' || text[at + i] > '9') return false;
    }
    return true;
}

int Number(std::string_view text, size_t at, size_t count) {
    int n = 0;
    for (size_t i = 0; i < count; ++i) n = n * 10 + (text[at + i] - '0');
    return n;
}

bool IsLeap(long long year) {
    // Years before the common era count from -1 in XSD 1.0, so -1 is a leap year like 0 would be.
    const long long y = year < 0 ? year + 1 : year;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// -?YYYY-MM-DD, a year of more than four digits without a leading zero, never year 0.
bool ParseDate(std::string_view v, size_t& at) {
    if (at < v.size() && v[at] == '-') ++at;
    const size_t year_start = at;
    while (at < v.size() && v[at] >= '0' && v[at] <= '9') ++at;
    const size_t year_digits = at - year_start;
    if (year_digits < 4 || (year_digits > 4 && v[year_start] == '0') || year_digits > 12)
        return false;
    long long year = 0;
    for (size_t i = year_start; i < at; ++i) year = year * 10 + (v[i] - '0');
    if (year == 0) return false;
    if (year_start > 0 && v[year_start - 1] == '-') year = -year;
    if (at >= v.size() || v[at] != '-' || !Digits(v, ++at, 2)) return false;
    const int month = Number(v, at, 2);
    at += 2;
    if (at >= v.size() || v[at] != '-' || !Digits(v, ++at, 2)) return false;
    const int day = Number(v, at, 2);
    at += 2;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    return day <= kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

// hh:mm:ss with optional fraction.
bool ParseTime(std::string_view v, size_t& at) {
    if (!Digits(v, at, 2) || at + 2 >= v.size() || v[at + 2] != ':' || !Digits(v, at += 3, 2))
        return false;
    const int hour = Number(v, at - 3, 2), minute = Number(v, at, 2);
    at += 2;
    if (at >= v.size() || v[at] != ':' || !Digits(v, ++at, 2)) return false;
    const int second = Number(v, at, 2);
    at += 2;
    if (at < v.size() && v[at] == '.') {
        const size_t start = ++at;
        while (at < v.size() && v[at] >= '0' && v[at] <= '9') ++at;
        if (at == start) return false;
    }
    return hour <= 23 && minute <= 59 && second <= 59;
}

// Z or ±hh:mm up to 14:00, or nothing.
bool ParseZone(std::string_view v, size_t& at) {
    if (at == v.size()) return true;
    if (v[at] == 'Z') return ++at == v.size();
    if (v[at] != '+' && v[at] != '-') return false;
    if (!Digits(v, ++at, 2) || at + 2 >= v.size() || v[at + 2] != ':' || !Digits(v, at + 3, 2))
        return false;
    const int minutes = Number(v, at, 2) * 60 + Number(v, at + 3, 2);
    at += 5;
    return at == v.size() && Number(v, at - 2, 2) <= 59 && minutes <= 14 * 60;
}

bool IsDecimal(std::string_view v, bool integer) {
    size_t at = 0;
    if (at < v.size() && (v[at] == '+' || v[at] == '-')) ++at;
    size_t digits = 0;
    while (at < v.size() && v[at] >= '0' && v[at] <= '9') ++at, ++digits;
    if (!integer && at < v.size() && v[at] == '.') {
        ++at;
        while (at < v.size() && v[at] >= '0' && v[at] <= '9') ++at, ++digits;
    }
    return digits > 0 && at == v.size();
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 64;
    return -1;
}

// As libxml2 judges it: characters outside the alphabet are passed over, padding only at the
// end, the quanta complete and the bits under the padding zero.
bool IsBase64(std::string_view v) {
    size_t data = 0, pad = 0, at = 0;
    int last = 0;
    for (; at < v.size(); ++at) {
        const int d = Base64Value(v[at]);
        if (d == 64) break;
        if (d >= 0) ++data, last = d;
    }
    for (; at < v.size(); ++at) {
        const int d = Base64Value(v[at]);
        if (d >= 0 && d < 64) return false;
        if (d == 64) ++pad;
    }
    if (pad == 0) return data % 4 == 0;
    if (pad == 1) return data % 4 == 3 && (last & ~0x3c) == 0;
    if (pad == 2) return data % 4 == 2 && (last & ~0x30) == 0;
    return false;
}

bool IsLanguage(std::string_view v) {
    size_t part = 0, length = 0;
    for (char c : v) {
        if (c == '-') {
            if (length == 0) return false;
            ++part, length = 0;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(part > 0 && c >= '0' && c <= '9')) return false;
        if (++length > 8) return false;
    }
    return length > 0;
}

std::string Normalized(std::string_view value, Builtin builtin) {
    // libxml2, which the official verdict runs, takes no white space around a date or time.
    if (builtin == Builtin::String || builtin == Builtin::Date || builtin == Builtin::DateTime ||
        builtin == Builtin::Time)
        return std::string(value);
    if (builtin == Builtin::NormalizedString) {
        std::string out(value);
        for (char& c : out) {
            if (IsXmlSpace(c)) c = ' ';
        }
        return out;
    }
    return Collapse(value);
}

// Why the value is not of the type, or nothing when it is.
std::optional<std::string> ValueProblem(std::string_view raw, int type) {
    const SimpleTypeRow& row = kSimpleTypes[type];
    const std::string value = Normalized(raw, row.builtin);
    size_t at = 0;
    switch (row.builtin) {
        case Builtin::Decimal:
            if (!IsDecimal(value, false)) return "ist keine Dezimalzahl (etwa 1234.56)";
            break;
        case Builtin::Integer:
            if (!IsDecimal(value, true)) return "ist keine ganze Zahl";
            break;
        case Builtin::Date:
            if (!ParseDate(value, at) || !ParseZone(value, at))
                return "ist kein gültiges Datum (JJJJ-MM-TT)";
            break;
        case Builtin::DateTime:
            if (!ParseDate(value, at) || at >= value.size() || value[at] != 'T' ||
                !ParseTime(value, ++at) || !ParseZone(value, at))
                return "ist kein gültiger Zeitpunkt (JJJJ-MM-TTThh:mm:ss)";
            break;
        case Builtin::Time:
            if (!ParseTime(value, at) || !ParseZone(value, at))
                return "ist keine gültige Uhrzeit (hh:mm:ss)";
            break;
        case Builtin::Boolean:
            if (value != "true" && value != "false" && value != "1" && value != "0")
                return "ist kein Wahrheitswert (true, false, 1 oder 0)";
            break;
        case Builtin::Base64Binary:
            if (!IsBase64(value)) return "ist kein gültiges Base64";
            break;
        case Builtin::Language:
            if (!IsLanguage(value)) return "ist kein Sprachcode (etwa de oder de-DE)";
            break;
        case Builtin::String:
        case Builtin::NormalizedString:
        case Builtin::Token:
        case Builtin::AnyUri: break;
    }
    const size_t length = CodePoints(value);
    if (row.length >= 0 && length != static_cast<size_t>(row.length))
        return "muss genau " + std::to_string(row.length) + " Zeichen lang sein";
    if (row.min_length >= 0 && length < static_cast<size_t>(row.min_length))
        return "muss mindestens " + std::to_string(row.min_length) + " Zeichen lang sein";
    if (row.max_length >= 0 && length > static_cast<size_t>(row.max_length))
        return "darf höchstens " + std::to_string(row.max_length) + " Zeichen lang sein";
    if (row.enumeration_count > 0) {
        bool listed = false;
        for (uint32_t i = 0; i < row.enumeration_count && !listed; ++i)
            listed = kEnumerations[row.first_enumeration + i] == value;
        if (!listed) return "ist keiner der erlaubten Werte";
    }
    return std::nullopt;
}

std::string Name(const xml::Element& e) {
    return "<" + (e.prefix.empty() ? e.local : e.prefix + ":" + e.local) + ">";
}

std::string Shown(std::string_view value) {
    constexpr size_t kShown = 40;
    if (value.size() <= kShown) return "„" + std::string(value) + "“";
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return "„" + std::string(value.substr(0, cut)) + "…“";
}

const GlobalElementRow* FindGlobal(std::string_view ns, std::string_view local) {
    for (const GlobalElementRow& row : kGlobalElements) {
        if (row.local == local && kNamespaces[row.ns] == ns) return &row;
    }
    return nullptr;
}

class Checker {
public:
    std::vector<SchemaFinding> findings;

    void CheckElement(const xml::Element& e, int type) {
        if (type < 0) {
            CheckAttributes(e, nullptr);
            if (!e.children.empty())
                Add(e, Name(e) + " darf keine Unterelemente enthalten, nur einen Wert.");
            CheckValue(e, e.text, -1 - type, Name(e));
            return;
        }
        const ComplexTypeRow& row = kComplexTypes[type];
        if (row.any) {
            for (const xml::Element* child : e.children) Lax(*child);
            return;
        }
        CheckAttributes(e, &row);
        if (row.simple >= 0) {
            if (!e.children.empty())
                Add(*e.children.front(), Name(*e.children.front()) + " ist in " + Name(e) +
                                             " nicht erlaubt: " + Name(e) +
                                             " enthält nur einen Wert.");
            else
                CheckValue(e, e.text, row.simple, Name(e));
            return;
        }
        if (!row.mixed && e.text.find_first_not_of(" \t\r\n") != std::string::npos)
            Add(e, Name(e) + " darf keinen Text enthalten, nur Unterelemente (gefunden: " +
                       Shown(Collapse(e.text)) + ").");
        CheckContent(e, row);
    }

private:
    void Add(const xml::Element& e, std::string text) {
        findings.push_back({"XSD", e.line, std::move(text)});
    }

    void CheckValue(const xml::Element& e, std::string_view value, int type,
                    const std::string& what) {
        if (auto problem = ValueProblem(value, type))
            Add(e, "Der Wert " + Shown(value) + " von " + what + " " + *problem + ".");
    }

    void CheckAttributes(const xml::Element& e, const ComplexTypeRow* row) {
        const AttributeRow* first = row ? &kAttributes[row->first_attribute] : nullptr;
        const uint32_t count = row ? row->attribute_count : 0;
        for (const xml::Attribute& attribute : e.attributes) {
            if (attribute.ns == kXsiNamespace && (attribute.local == "schemaLocation" ||
                                                  attribute.local == "noNamespaceSchemaLocation"))
                continue;
            const AttributeRow* declared = nullptr;
            for (uint32_t i = 0; i < count && !declared; ++i) {
                if (first[i].name == attribute.local && kNamespaces[first[i].ns] == attribute.ns)
                    declared = &first[i];
            }
            if (!declared) {
                Add(e,
                    "Das Attribut „" + attribute.local + "“ ist an " + Name(e) + " nicht erlaubt.");
                continue;
            }
            CheckValue(e, attribute.value, declared->type,
                       "Attribut „" + attribute.local + "“ an " + Name(e));
            if (declared->fixed != nullptr) {
                const Builtin builtin = kSimpleTypes[declared->type].builtin;
                if (Normalized(attribute.value, builtin) != Normalized(declared->fixed, builtin))
                    Add(e, "Das Attribut „" + attribute.local + "“ an " + Name(e) + " muss „" +
                               declared->fixed + "“ lauten, nicht " + Shown(attribute.value) + ".");
            }
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (first[i].required && e.Attr(first[i].name, kNamespaces[first[i].ns]) == nullptr)
                Add(e, "An " + Name(e) + " fehlt das Attribut „" + first[i].name + "“.");
        }
    }

    // Element content against its model, greedily: the official schemas are deterministic, so the
    // first particle a child can start is the one it belongs to.
    void CheckContent(const xml::Element& e, const ComplexTypeRow& row) {
        if (row.particle < 0) {
            if (!e.children.empty())
                Add(*e.children.front(),
                    Name(*e.children.front()) + " ist nicht erlaubt: " + Name(e) + " ist leer.");
            return;
        }
        // Matching checks each child it takes, and so the content below it.
        const std::vector<const xml::Element*>& kids = e.children;
        size_t pos = 0;
        uint32_t missing = 0;
        const bool matched = Match(static_cast<uint32_t>(row.particle), kids, pos, missing);
        if (!matched && pos < kids.size()) {
            Add(*kids[pos], Name(*kids[pos]) + " ist in " + Name(e) +
                                " an dieser Stelle nicht erlaubt; erwartet: " + Expected(missing) +
                                ".");
        } else if (!matched) {
            Add(e, "In " + Name(e) + " fehlt " + Expected(missing) + ".");
        } else if (pos < kids.size()) {
            Add(*kids[pos], Name(*kids[pos]) + " ist in " + Name(e) +
                                " an dieser Stelle nicht erlaubt (unbekannt, zu oft oder in "
                                "falscher Reihenfolge).");
        }
    }

    using Kids = std::vector<const xml::Element*>;

    bool Match(uint32_t p, const Kids& kids, size_t& pos, uint32_t& missing) {
        const ParticleRow& row = kParticles[p];
        uint32_t count = 0;
        while (count < row.max) {
            if (pos >= kids.size() || !Starts(p, *kids[pos])) break;
            const size_t before = pos;
            if (row.kind == Particle::Element) {
                CheckElement(*kids[pos++], row.type);
            } else if (row.kind == Particle::Any) {
                Wildcard(*kids[pos++], row);
            } else if (!MatchBody(p, kids, pos, missing)) {
                return false;
            }
            ++count;
            if (pos == before) break;
        }
        if (count < row.min && !(count == 0 && BodyEmptiable(p))) {
            missing = p;
            return false;
        }
        return true;
    }

    bool MatchBody(uint32_t p, const Kids& kids, size_t& pos, uint32_t& missing) {
        const ParticleRow& row = kParticles[p];
        if (row.kind == Particle::Sequence) {
            for (uint32_t i = 0; i < row.child_count; ++i) {
                if (!Match(kParticleChildren[row.first_child + i], kids, pos, missing))
                    return false;
            }
            return true;
        }
        for (uint32_t i = 0; i < row.child_count; ++i) {
            const uint32_t child = kParticleChildren[row.first_child + i];
            if (pos < kids.size() && Starts(child, *kids[pos]))
                return Match(child, kids, pos, missing);
        }
        missing = p;
        return BodyEmptiable(p);
    }

    static bool Starts(uint32_t p, const xml::Element& kid) {
        const ParticleRow& row = kParticles[p];
        switch (row.kind) {
            case Particle::Element: return row.local == kid.local && kNamespaces[row.ns] == kid.ns;
            case Particle::Any:
                return row.ns < 0 || (!kid.ns.empty() && kNamespaces[row.ns] != kid.ns);
            case Particle::Sequence:
                for (uint32_t i = 0; i < row.child_count; ++i) {
                    const uint32_t child = kParticleChildren[row.first_child + i];
                    if (Starts(child, kid)) return true;
                    if (!Emptiable(child)) return false;
                }
                return false;
            case Particle::Choice:
                for (uint32_t i = 0; i < row.child_count; ++i) {
                    if (Starts(kParticleChildren[row.first_child + i], kid)) return true;
                }
                return false;
        }
        return false;
    }

    static bool Emptiable(uint32_t p) { return kParticles[p].min == 0 || BodyEmptiable(p); }

    static bool BodyEmptiable(uint32_t p) {
        const ParticleRow& row = kParticles[p];
        if (row.kind == Particle::Element || row.kind == Particle::Any) return false;
        for (uint32_t i = 0; i < row.child_count; ++i) {
            const bool empty = Emptiable(kParticleChildren[row.first_child + i]);
            if (row.kind == Particle::Sequence && !empty) return false;
            if (row.kind == Particle::Choice && empty) return true;
        }
        return row.kind == Particle::Sequence;
    }

    // The elements that could start a particle, for a message.
    static std::string Expected(uint32_t p) {
        std::vector<std::string> names;
        CollectFirst(p, names);
        std::string out;
        for (size_t i = 0; i < names.size() && i < 6; ++i) {
            if (i > 0) out += i + 1 == names.size() ? " oder " : ", ";
            out += "<" + names[i] + ">";
        }
        if (names.size() > 6) out += " …";
        return out.empty() ? "ein weiteres Element" : out;
    }

    static void CollectFirst(uint32_t p, std::vector<std::string>& names) {
        const ParticleRow& row = kParticles[p];
        if (row.kind == Particle::Element) {
            names.push_back(row.local);
        } else if (row.kind == Particle::Any) {
            names.push_back("beliebiges Element");
        } else {
            for (uint32_t i = 0; i < row.child_count; ++i) {
                const uint32_t child = kParticleChildren[row.first_child + i];
                CollectFirst(child, names);
                if (row.kind == Particle::Sequence && !Emptiable(child)) break;
            }
        }
    }

    void Wildcard(const xml::Element& kid, const ParticleRow& row) {
        if (row.process == Process::Skip) return;
        if (row.process == Process::Lax) return Lax(kid);
        if (const GlobalElementRow* global = FindGlobal(kid.ns, kid.local))
            return CheckElement(kid, global->type);
        Add(kid, Name(kid) + " ist im Schema nicht deklariert.");
    }

    // An element the schema may not know: checked where it declares it, else its children.
    void Lax(const xml::Element& e) {
        if (const GlobalElementRow* global = FindGlobal(e.ns, e.local))
            return CheckElement(e, global->type);
        for (const xml::Element* child : e.children) Lax(*child);
    }
};

}  // namespace
}  // namespace vexo::einvoice::xsd

namespace vexo::einvoice {

std::vector<SchemaFinding> CheckSchema(const xml::Document& document) {
    using namespace xsd;
    Checker checker;
    const xml::Element* root = document.Root();
    if (root == nullptr) return checker.findings;
    static constexpr std::string_view kRoots[] = {"CrossIndustryInvoice", "Invoice", "CreditNote"};
    const GlobalElementRow* global = nullptr;
    for (std::string_view name : kRoots) {
        if (root->local == name) global = FindGlobal(root->ns, root->local);
    }
    if (global == nullptr) {
        checker.findings.push_back(
            {"XSD", root->line,
             "Das Wurzelelement <" + root->local + "> im Namensraum „" + root->ns +
                 "“ ist weder eine CII-Rechnung (rsm:CrossIndustryInvoice) noch eine "
                 "UBL-Rechnung (Invoice) oder -Gutschrift (CreditNote)."});
        return checker.findings;
    }
    checker.CheckElement(*root, global->type);
    return checker.findings;
}

}  // namespace vexo::einvoice
