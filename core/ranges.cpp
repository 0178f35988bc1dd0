#include "ranges.h"

#include <algorithm>
#include <cctype>

#include "error.h"
#include "text.h"

namespace vexo {
namespace {

constexpr char kNameSeparator = ';';
constexpr size_t kMaxNameLength = 40;

bool IsStandard(std::string_view name) {
    return SameRangeName(name, kStandardRange);
}

// Where a range's values lie: its format section and its counter section.
struct RangeSections {
    std::string format, counter;
};
RangeSections SectionsOf(std::string_view name) {
    if (IsStandard(name)) return {std::string(keys::kOptions), std::string(keys::kCounterSection)};
    std::string section = std::string(keys::kRangeSectionPrefix) + std::string(name);
    return {section, section};
}

std::vector<std::string> FurtherNames(const Settings& s) {
    std::vector<std::string> names;
    std::string list = s.Get(setting::kRangeNames);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(kNameSeparator, start);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(start, end - start);
        if (!name.empty() && !IsStandard(name)) names.push_back(name);
        start = end + 1;
    }
    return names;
}

bool HasYear(int32_t prefix) {
    return prefix >= kPrefixYYYY && prefix <= kPrefixMM_YY;
}
bool HasMonth(int32_t prefix) {
    return (prefix >= kPrefixYYYY_MM && prefix <= kPrefixMM_YY) || prefix >= kPrefixJ_M;
}
bool HasOneDigitYear(int32_t prefix) {
    return prefix >= kPrefixJ && prefix <= kPrefixMM_J;
}

}  // namespace

bool SameRangeName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view RestartText(Restart rule) {
    switch (rule) {
        case Restart::Never: return "nie";
        case Restart::Yearly: return "jährlich";
        case Restart::Monthly: return "monatlich";
    }
    return "nie";
}

std::string_view RestartWord(Restart rule) {
    switch (rule) {
        case Restart::Never: return "never";
        case Restart::Yearly: return "yearly";
        case Restart::Monthly: return "monthly";
    }
    return "never";
}

std::optional<Restart> RestartOfWord(std::string_view word) {
    for (Restart r : {Restart::Never, Restart::Yearly, Restart::Monthly})
        if (word == RestartWord(r)) return r;
    return std::nullopt;
}

std::string PeriodOf(Restart rule, const LocalTime& date) {
    switch (rule) {
        case Restart::Never: return "";
        case Restart::Yearly: return PadNumber(date.year, 4);
        case Restart::Monthly: return PadNumber(date.year, 4) + "-" + PadNumber(date.month, 2);
    }
    return "";
}

bool RestartsIn(const std::string& stored, const std::string& current) {
    // Periods of one rule have one length and compare as text; a rule changed since the
    // stored period was written counts as a new period.
    if (stored.empty() || current.empty()) return false;
    return stored.size() != current.size() || current > stored;
}

std::string RuleProblem(const Range& range) {
    int32_t prefix = range.format.Prefix;
    std::string restart(RestartText(range.restart));
    if (range.restart == Restart::Never) return "";
    if (HasOneDigitYear(prefix))
        return "Der Bereich \"" + range.name + "\" soll " + restart +
               " neu beginnen, aber ein einstelliges Jahr wiederholt sich nach zehn Jahren; "
               "damit würden Nummern doppelt vergeben. Wählen Sie als Datumsteil JJJJ oder JJ "
               "(mit Monat für monatlichen Neubeginn).";
    if (range.restart == Restart::Yearly && !HasYear(prefix))
        return "Der Bereich \"" + range.name +
               "\" soll jährlich neu beginnen, aber seine Nummern enthalten kein Jahr; damit "
               "würden Nummern doppelt vergeben. Wählen Sie einen Datumsteil mit Jahr (z. B. "
               "JJJJ) oder \"nie\" als Neubeginn.";
    if (range.restart == Restart::Monthly && !(HasYear(prefix) && HasMonth(prefix)))
        return "Der Bereich \"" + range.name +
               "\" soll monatlich neu beginnen, aber seine Nummern enthalten nicht Jahr und "
               "Monat; damit würden Nummern doppelt vergeben. Wählen Sie einen Datumsteil mit "
               "Jahr und Monat (z. B. JJJJ/MM) oder \"nie\" als Neubeginn.";
    return "";
}

std::string RangeProblem(const Range& r) {
    if (r.next_counter < 1 || r.next_counter > kMaxRangeCounter)
        return "Der nächste Zähler des Bereichs \"" + r.name +
               "\" muss eine Zahl von 1 bis 99.999.999 sein.";
    if (r.start < 1 || r.start > kMaxRangeCounter)
        return "Der erste Zähler des Bereichs \"" + r.name +
               "\" muss eine Zahl von 1 bis 99.999.999 sein.";
    if (r.format.Width < 1 || r.format.Width > 8)
        return "Die Stellenzahl des Bereichs \"" + r.name + "\" muss von 1 bis 8 reichen.";
    if (!r.active && IsStandard(r.name))
        return "Der Bereich \"Standard\" kann nicht deaktiviert werden.";
    return RuleProblem(r);
}

std::string NameProblem(const Settings& settings, std::string_view name) {
    return NameProblem(RangeNames(settings), name);
}

std::string NameProblem(const std::vector<std::string>& existing_names, std::string_view name) {
    std::string quoted = "\"" + std::string(name) + "\"";
    if (name.empty() || name.find_first_not_of(" \t") == std::string_view::npos)
        return "Bitte geben Sie einen Namen für den Bereich an.";
    if (name.front() == ' ' || name.back() == ' ')
        return "Der Name " + quoted + " darf nicht mit einem Leerzeichen beginnen oder enden.";
    if (name.size() > kMaxNameLength)
        return "Der Name " + quoted + " ist zu lang; erlaubt sind höchstens 40 Zeichen.";
    if (name.find_first_of(";[]\"=\r\n\t") != std::string_view::npos)
        return "Der Name " + quoted +
               " enthält ein Zeichen, das nicht erlaubt ist (; [ ] \" = oder Tabulator).";
    for (const std::string& existing : existing_names)
        if (SameRangeName(existing, name))
            return "Einen Bereich " + quoted + " gibt es bereits (\"" + existing + "\").";
    return "";
}

std::vector<std::string> RangeNames(const Settings& settings) {
    std::vector<std::string> names{kStandardRange};
    for (std::string& n : FurtherNames(settings)) names.push_back(std::move(n));
    return names;
}

std::optional<Range> ReadRange(const Settings& s, std::string_view name) {
    std::string found;
    for (const std::string& n : RangeNames(s))
        if (SameRangeName(n, name)) found = n;
    if (found.empty()) return std::nullopt;
    RangeSections at = SectionsOf(found);
    using namespace keys;
    Range r;
    r.name = found;
    r.format.TextBefore = s.QuotedText(at.format, kTextBefore, "");
    r.format.Prefix = s.Integer(at.format, kPrefix, kPrefixNone);
    r.format.Sep = s.Integer(at.format, kSep, kSepNone);
    r.format.TextAfter = s.QuotedText(at.format, kTextAfter, "");
    r.format.Width = WidthOfPadding(s.Integer(at.format, kPadding, kDefaultPadding));
    r.format.LeadingText = s.Boolean(at.format, kLeadingText, false);
    r.next_counter = s.Integer(at.counter, kCounter, 1);
    int32_t rule = s.Integer(at.counter, kRestart, 0);
    r.restart = rule == 1 ? Restart::Yearly : rule == 2 ? Restart::Monthly : Restart::Never;
    r.start = s.Integer(at.counter, kStart, 1);
    if (r.start < 1) r.start = 1;
    r.period = s.Text(at.counter, kPeriod, "");
    r.active = IsStandard(found) || s.Boolean(at.counter, kActive, true);
    return r;
}

std::vector<Range> ReadRanges(const Settings& settings) {
    std::vector<Range> ranges;
    for (const std::string& name : RangeNames(settings))
        ranges.push_back(*ReadRange(settings, name));
    return ranges;
}

void WriteRange(Settings& s, const Range& r) {
    bool standard = IsStandard(r.name);
    if (!standard && !ReadRange(s, r.name)) {
        std::string list = s.Get(setting::kRangeNames);
        s.Set(setting::kRangeNames, list.empty() ? r.name : list + kNameSeparator + r.name);
    }
    RangeSections at = SectionsOf(r.name);
    using namespace keys;
    s.SetInteger(at.counter, kCounter, r.next_counter);
    s.SetQuotedText(at.format, kTextBefore, r.format.TextBefore);
    s.SetInteger(at.format, kPrefix, r.format.Prefix);
    s.SetInteger(at.format, kSep, r.format.Sep);
    s.SetQuotedText(at.format, kTextAfter, r.format.TextAfter);
    s.SetInteger(at.format, kPadding, PaddingOfWidth(r.format.Width));
    s.SetBoolean(at.format, kLeadingText, r.format.LeadingText);
    // "Standard" without a rule keeps exactly the keys it always had.
    bool rule_keys = !standard || r.restart != Restart::Never || r.start != 1 ||
                     s.ini().Value(at.counter, kRestart);
    if (rule_keys) {
        s.SetInteger(at.counter, kRestart, static_cast<int32_t>(r.restart));
        s.SetInteger(at.counter, kStart, r.start);
        s.SetText(at.counter, kPeriod, r.period);
    }
    if (!standard) s.SetBoolean(at.counter, kActive, r.active);
}

int32_t ReadStrictCounter(const Settings& s, std::string_view range) {
    RangeSections at = SectionsOf(range);
    auto stored = s.ini().Value(at.counter, keys::kCounter);
    if (!stored) return 1;
    std::optional<int32_t> value = ParseInt32(*stored);
    if (value && *value >= 1) return *value;
    std::string where = IsStandard(range) ? "" : " des Bereichs \"" + std::string(range) + "\"";
    throw Error("Der Zählerstand \"" + *stored + "\"" + where + " in " + SettingsPath() +
                " ist keine ganze Zahl von 1 bis 2.147.483.646. Damit keine Nummer doppelt "
                "vergeben wird, vergibt Vexo keine Nummer. Stellen Sie in den Einstellungen "
                "unter \"Nächster Zähler\" den richtigen Zählerstand ein.");
}

void WriteNextCounter(Settings& s, std::string_view range, int64_t counter,
                      const std::string& period) {
    std::string section = SectionsOf(range).counter;
    s.SetInteger(section, keys::kCounter, counter);
    if (!period.empty()) s.SetText(section, keys::kPeriod, period);
}

std::string InactiveRangeMessage(const std::string& name) {
    return "Der Nummernbereich \"" + name +
           "\" ist deaktiviert; aus ihm wird keine Nummer vergeben. Aktivieren Sie ihn in den "
           "Einstellungen oder mit \"vexo range set " +
           name + " --active\".";
}

std::string SharedNumberMessage(const std::string& number, const std::string& issued_in,
                                const std::string& issuing, const std::string& when) {
    return "Die Nummer " + number + " wurde bereits am " + when.substr(8, 2) + "." +
           when.substr(5, 2) + "." + when.substr(0, 4) + " um " + when.substr(11) +
           " im Nummernbereich \"" + issued_in + "\" vergeben; der Nummernbereich \"" + issuing +
           "\" bildet dieselben Nummern. Eine Nummer wird nie zweimal vergeben; es wurde nichts "
           "geändert. Geben Sie einem der beiden Bereiche in den Einstellungen einen eigenen Text "
           "vor oder nach der Nummer.";
}

std::string UnknownRangeMessage(const Settings& settings, std::string_view name) {
    return UnknownRangeMessage(RangeNames(settings), name);
}

std::string UnknownRangeMessage(const std::vector<std::string>& known, std::string_view name) {
    std::string names;
    for (const std::string& n : known) names += (names.empty() ? "" : ", ") + n;
    return "Einen Nummernbereich \"" + std::string(name) + "\" gibt es nicht. Vorhanden: " + names +
           ".";
}

}  // namespace vexo
