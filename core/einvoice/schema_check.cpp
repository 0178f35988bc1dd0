#include "schema_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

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
    std::string_view name;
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
    std::string_view local;
    int type;  // element: complex type index, or -1 - simple type index
    Process process;
};
struct TypeNameRow {  // an element's declared type by name; ns -1 for an anonymous type
    int ns;
    std::string_view local;
};
struct GlobalElementRow {
    int ns;
    std::string_view local;
    int type;
};

#include "schema_tables.inc"

constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string Collapse(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size();) {
        while (i < value.size() && IsXmlSpace(value[i])) ++i;
        const size_t start = i;
        while (i < value.size() && !IsXmlSpace(value[i])) ++i;
        if (start == i) break;
        if (!out.empty()) out += ' ';
        out.append(value, start, i - start);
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

// A Base64 character's value, 64 for '=', -1 for any other byte.
constexpr auto kBase64 = [] {
    std::array<int8_t, 256> table{};
    for (auto& value : table) value = -1;
    for (int i = 0; i < 26; ++i) table['A' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 26; ++i) table['a' + i] = static_cast<int8_t>(26 + i);
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<int8_t>(52 + i);
    table['+'] = 62;
    table['/'] = 63;
    table['='] = 64;
    return table;
}();

int Base64Value(char c) {
    return kBase64[static_cast<unsigned char>(c)];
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

// The value as its type's white-space rule reads it: itself where that changes nothing (the
// common case, without a copy), else normalised into `buffer`.
std::string_view Normalized(std::string_view value, Builtin builtin, std::string& buffer) {
    // libxml2, which the official verdict runs, takes no white space around a date or time;
    // Base64 passes over white space anyway.
    if (builtin == Builtin::String || builtin == Builtin::Date || builtin == Builtin::DateTime ||
        builtin == Builtin::Time || builtin == Builtin::Base64Binary)
        return value;
    bool unchanged = true;
    for (size_t i = 0; i < value.size() && unchanged; ++i) {
        const char c = value[i];
        if (c == '\t' || c == '\n' || c == '\r') unchanged = false;
        if (c == ' ' && builtin != Builtin::NormalizedString)
            unchanged = i > 0 && i + 1 < value.size() && value[i + 1] != ' ';
    }
    if (unchanged) return value;
    if (builtin == Builtin::NormalizedString) {
        buffer.assign(value);
        for (char& c : buffer) {
            if (IsXmlSpace(c)) c = ' ';
        }
        return buffer;
    }
    buffer = Collapse(value);
    return buffer;
}

// Why the value is not of the type, or nothing when it is.
std::optional<std::string> ValueProblem(std::string_view raw, int type) {
    const SimpleTypeRow& row = kSimpleTypes[type];
    std::string buffer;
    const std::string_view value = Normalized(raw, row.builtin, buffer);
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
    if (row.length < 0 && row.min_length < 0 && row.max_length < 0 && row.enumeration_count == 0)
        return std::nullopt;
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

const TypeNameRow& TypeNameOf(const GlobalElementRow& global) {
    return kGlobalElementTypeNames[&global - kGlobalElements];
}

class Checker {
public:
    std::vector<SchemaFinding> findings;

    void CheckElement(const xml::Element& e, int type, const TypeNameRow& declared) {
        if (type < 0) {
            CheckAttributes(e, nullptr, declared);
            if (!e.children.empty())
                Add(e, Name(e) + " darf keine Unterelemente enthalten, nur einen Wert.");
            CheckValue(e, e.text, -1 - type);
            return;
        }
        const ComplexTypeRow& row = kComplexTypes[type];
        if (row.any) {
            for (const xml::Element* child : e.children) Lax(*child);
            return;
        }
        CheckAttributes(e, &row, declared);
        if (row.simple >= 0) {
            if (!e.children.empty())
                Add(*e.children.front(), Name(*e.children.front()) + " ist in " + Name(e) +
                                             " nicht erlaubt: " + Name(e) +
                                             " enthält nur einen Wert.");
            else
                CheckValue(e, e.text, row.simple);
            return;
        }
        if (!row.mixed && !std::all_of(e.text.begin(), e.text.end(), IsXmlSpace))
            Add(e, Name(e) + " darf keinen Text enthalten, nur Unterelemente (gefunden: " +
                       Shown(Collapse(e.text)) + ").");
        CheckContent(e, row);
    }

private:
    // A hostile file could hold millions of faults; the first thousand tell the story.
    static constexpr size_t kMaxFindings = 1000;

    void Add(const xml::Element& e, std::string text) {
        if (findings.size() < kMaxFindings) {
            findings.push_back({"XSD", std::move(text), e.line});
        } else if (findings.size() == kMaxFindings) {
            findings.push_back(
                {"XSD", "Weitere Schemafehler ab dieser Zeile werden nicht aufgeführt.", e.line});
        }
    }

    // The element's value, or one of its attributes'.
    void CheckValue(const xml::Element& e, std::string_view value, int type,
                    const xml::Attribute* attribute = nullptr) {
        if (auto problem = ValueProblem(value, type)) {
            const std::string what =
                attribute ? "Attribut „" + attribute->local + "“ an " + Name(e) : Name(e);
            Add(e, "Der Wert " + Shown(value) + " von " + what + " " + *problem + ".");
        }
    }

    // xsi:type names a type by a QName of the element's scope, written exactly (xmllint takes no
    // blanks around it): the declared type itself is accepted, any other refused.
    void CheckXsiType(const xml::Element& e, std::string_view value, const TypeNameRow& declared) {
        const size_t colon = value.find(':');
        const std::string_view prefix =
            colon == std::string_view::npos ? std::string_view() : value.substr(0, colon);
        const std::string_view local =
            colon == std::string_view::npos ? value : value.substr(colon + 1);
        const auto is_name = [](std::string_view name) {
            if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '-' ||
                name[0] == '.')
                return false;
            return std::all_of(name.begin(), name.end(),
                               [](char c) { return c != ':' && !IsXmlSpace(c) && c != '\0'; });
        };
        const std::string_view ns = e.NamespaceOf(prefix);
        if (!is_name(local) || (colon != std::string_view::npos && !is_name(prefix)) ||
            (!prefix.empty() && ns.empty())) {
            Add(e, "Der Wert " + Shown(value) + " von „xsi:type“ an " + Name(e) +
                       " ist kein Typname mit bekanntem Präfix.");
            return;
        }
        if (declared.ns >= 0 && kNamespaces[declared.ns] == ns && declared.local == local) return;
        Add(e, "„xsi:type“ an " + Name(e) + " nennt den Typ " + Shown(value) +
                   ", erlaubt ist nur der deklarierte Typ" +
                   (declared.ns >= 0 ? " „" + std::string(declared.local) + "“" : std::string()) +
                   ".");
    }

    void CheckAttributes(const xml::Element& e, const ComplexTypeRow* row,
                         const TypeNameRow& declared_type) {
        const AttributeRow* first = row ? &kAttributes[row->first_attribute] : nullptr;
        const uint32_t count = row ? row->attribute_count : 0;
        for (const xml::Attribute& attribute : e.attributes) {
            if (attribute.ns == kXsiNamespace && (attribute.local == "schemaLocation" ||
                                                  attribute.local == "noNamespaceSchemaLocation"))
                continue;
            if (attribute.ns == kXsiNamespace && attribute.local == "type") {
                CheckXsiType(e, attribute.value, declared_type);
                continue;
            }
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
            CheckValue(e, attribute.value, declared->type, &attribute);
            if (declared->fixed != nullptr) {
                const Builtin builtin = kSimpleTypes[declared->type].builtin;
                std::string buffer, fixed_buffer;
                if (Normalized(attribute.value, builtin, buffer) !=
                    Normalized(declared->fixed, builtin, fixed_buffer))
                    Add(e, "Das Attribut „" + attribute.local + "“ an " + Name(e) + " muss „" +
                               declared->fixed + "“ lauten, nicht " + Shown(attribute.value) + ".");
            }
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (first[i].required && e.Attr(first[i].name, kNamespaces[first[i].ns]) == nullptr)
                Add(e,
                    "An " + Name(e) + " fehlt das Attribut „" + std::string(first[i].name) + "“.");
        }
    }

    using Kids = xml::Span<const xml::Element*>;

    // Where matching stands in one element's children.
    struct Matching {
        const Kids& kids;
        size_t pos = 0;
        uint32_t missing = 0;            // the particle that was required where matching failed
        std::vector<uint32_t> declined;  // the particles that could not take kids[pos]
    };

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
        Matching m{e.children, 0, 0, {}};
        const bool matched = Match(static_cast<uint32_t>(row.particle), m);
        if (!matched && m.pos >= m.kids.size()) {
            Add(e, "In " + Name(e) + " fehlt " + Expected({m.missing}) + ".");
        } else if (!matched || m.pos < m.kids.size()) {
            const xml::Element& kid = *m.kids[m.pos];
            Add(kid, Name(kid) + " ist in " + Name(e) + " an dieser Stelle nicht erlaubt" +
                         (m.declined.empty() ? std::string(" (zu oft oder in falscher Reihenfolge)")
                                             : "; erwartet wird " + Expected(m.declined)) +
                         ".");
        }
    }

    bool Match(uint32_t p, Matching& m) {
        const ParticleRow& row = kParticles[p];
        uint32_t count = 0;
        while (count < row.max) {
            if (m.pos >= m.kids.size()) break;
            if (!Starts(p, *m.kids[m.pos])) {
                m.declined.push_back(p);
                break;
            }
            const size_t before = m.pos;
            if (row.kind == Particle::Element) {
                m.declined.clear();
                CheckElement(*m.kids[m.pos++], row.type, kParticleTypeNames[p]);
            } else if (row.kind == Particle::Any) {
                m.declined.clear();
                Wildcard(*m.kids[m.pos++], row);
            } else if (!MatchBody(p, m)) {
                return false;
            }
            ++count;
            if (m.pos == before) break;
        }
        if (count < row.min && !(count == 0 && BodyEmptiable(p))) {
            m.missing = p;
            return false;
        }
        return true;
    }

    bool MatchBody(uint32_t p, Matching& m) {
        const ParticleRow& row = kParticles[p];
        if (row.kind == Particle::Sequence) {
            for (uint32_t i = 0; i < row.child_count; ++i) {
                if (!Match(kParticleChildren[row.first_child + i], m)) return false;
            }
            return true;
        }
        for (uint32_t i = 0; i < row.child_count; ++i) {
            const uint32_t child = kParticleChildren[row.first_child + i];
            if (m.pos < m.kids.size() && Starts(child, *m.kids[m.pos])) return Match(child, m);
        }
        m.missing = p;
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

    // The elements that could start these particles, for a message: "<a>", "<a> oder <b>",
    // "eines von <a>, <b> oder <c>", beyond eight "… und weitere".
    static std::string Expected(const std::vector<uint32_t>& particles) {
        std::vector<std::string> names;
        for (uint32_t p : particles) CollectFirst(p, names);
        constexpr size_t kShown = 8;
        std::string out = names.size() > 2 ? "eines von " : "";
        for (size_t i = 0; i < names.size() && i < kShown; ++i) {
            if (i > 0) out += i + 1 == names.size() ? " oder " : ", ";
            out += names[i];
        }
        if (names.size() > kShown) out += " und weitere";
        return names.empty() ? "ein weiteres Element" : out;
    }

    static void CollectFirst(uint32_t p, std::vector<std::string>& names) {
        const ParticleRow& row = kParticles[p];
        if (row.kind == Particle::Element || row.kind == Particle::Any) {
            std::string name = row.kind == Particle::Any ? "ein beliebiges Element"
                                                         : "<" + std::string(Prefix(row.ns)) +
                                                               std::string(row.local) + ">";
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
            return;
        }
        for (uint32_t i = 0; i < row.child_count; ++i) {
            const uint32_t child = kParticleChildren[row.first_child + i];
            CollectFirst(child, names);
            if (row.kind == Particle::Sequence && !Emptiable(child)) break;
        }
    }

    // The prefixes the official examples use, so a message names an element as it is written.
    static std::string_view Prefix(int ns) {
        static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
            {":CrossIndustryInvoice:100", "rsm:"},
            {":ReusableAggregateBusinessInformationEntity:100", "ram:"},
            {":UnqualifiedDataType:100", "udt:"},
            {":QualifiedDataType:100", "qdt:"},
            {":CommonBasicComponents-2", "cbc:"},
            {":CommonAggregateComponents-2", "cac:"},
            {":CommonExtensionComponents-2", "ext:"},
        };
        const std::string_view uri = kNamespaces[ns];
        for (const auto& [ending, prefix] : kPrefixes) {
            if (uri.size() >= ending.size() && uri.substr(uri.size() - ending.size()) == ending)
                return prefix;
        }
        return {};
    }

    void Wildcard(const xml::Element& kid, const ParticleRow& row) {
        if (row.process == Process::Skip) return;
        if (row.process == Process::Lax) return Lax(kid);
        if (const GlobalElementRow* global = FindGlobal(kid.ns, kid.local))
            return CheckElement(kid, global->type, TypeNameOf(*global));
        Add(kid, Name(kid) + " ist im Schema nicht deklariert.");
    }

    // An element the schema may not know: checked where it declares it, else its children.
    void Lax(const xml::Element& e) {
        if (const GlobalElementRow* global = FindGlobal(e.ns, e.local))
            return CheckElement(e, global->type, TypeNameOf(*global));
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
            {"XSD",
             "Das Wurzelelement <" + root->local + "> im Namensraum „" + root->ns +
                 "“ ist weder eine CII-Rechnung (rsm:CrossIndustryInvoice) noch eine "
                 "UBL-Rechnung (Invoice) oder -Gutschrift (CreditNote).",
             root->line});
        return checker.findings;
    }
    checker.CheckElement(*root, global->type, TypeNameOf(*global));
    return checker.findings;
}

}  // namespace vexo::einvoice
