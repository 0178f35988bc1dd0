#include "range_list.h"

#include <algorithm>

#include "counter.h"
#include "journal.h"
#include "number_format.h"

namespace vexo::forms {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsStandard(const std::string& name) {
    return name == journal::kDefaultRange;
}

void Refuse(const std::string& text) {
    CurrentPlatform().ShowMessage(text, MessageKind::Error);
}

bool HasYear(int prefix) {
    return prefix >= kPrefixYYYY && prefix <= kPrefixMM_J;
}

bool HasMonth(int prefix) {
    switch (prefix) {
        case kPrefixYYYY_MM:
        case kPrefixYY_MM:
        case kPrefixMM_YYYY:
        case kPrefixMM_YY:
        case kPrefixJ_M:
        case kPrefixJ_MM:
        case kPrefixM_J:
        case kPrefixMM_J: return true;
        default: return false;
    }
}

}  // namespace

RangeList::RangeList(std::vector<RangeEntries> ranges) : ranges_(std::move(ranges)) {
    auto standard = std::find_if(ranges_.begin(), ranges_.end(),
                                 [](const RangeEntries& r) { return IsStandard(r.name); });
    if (standard == ranges_.end()) {
        RangeEntries fresh;
        fresh.name = journal::kDefaultRange;
        ranges_.insert(ranges_.begin(), fresh);
    } else {
        std::rotate(ranges_.begin(), standard, standard + 1);
    }
    ranges_.front().active = true;
}

std::string RangeList::NameProblem(const std::string& name, size_t index) const {
    if (name.empty()) return "Geben Sie einen Namen für den Nummernkreis ein.";
    if (name.size() > kRangeNameMaxLength)
        return "Der Name \"" + name + "\" ist zu lang: höchstens " +
               std::to_string(kRangeNameMaxLength) + " Zeichen.";
    if (name.front() == ' ' || name.back() == ' ')
        return "Der Name \"" + name + "\" darf nicht mit einem Leerzeichen beginnen oder enden.";
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("[]=;\"").find(c) != std::string_view::npos)
            return "Der Name \"" + name +
                   "\" enthält ein unzulässiges Zeichen. Nicht erlaubt sind [ ] = ; und \".";
    for (size_t i = 0; i < ranges_.size(); ++i)
        if (i != index && SameName(ranges_[i].name, name))
            return "Einen Nummernkreis \"" + ranges_[i].name + "\" gibt es schon.";
    return "";
}

bool RangeList::Add(const std::string& name, size_t like) {
    std::string problem = NameProblem(name, std::string::npos);
    if (!problem.empty()) {
        Refuse(problem);
        return false;
    }
    RangeEntries added;
    added.name = name;
    if (like < ranges_.size()) added.format = ranges_[like].format;
    added.format.counter_text = "1";
    ranges_.push_back(added);
    return true;
}

bool RangeList::Rename(size_t index, const std::string& name) {
    if (index >= ranges_.size()) return false;
    if (IsStandard(ranges_[index].name)) {
        Refuse("Der Nummernkreis \"Standard\" kann nicht umbenannt werden.");
        return false;
    }
    std::string problem = NameProblem(name, index);
    if (!problem.empty()) {
        Refuse(problem);
        return false;
    }
    ranges_[index].name = name;
    return true;
}

bool RangeList::SetActive(size_t index, bool active) {
    if (index >= ranges_.size()) return false;
    if (!active && IsStandard(ranges_[index].name)) {
        Refuse("Der Nummernkreis \"Standard\" kann nicht deaktiviert werden.");
        return false;
    }
    ranges_[index].active = active;
    return true;
}

bool RestartCanRepeat(int prefix_index, int restart_index) {
    switch (restart_index) {
        case kRestartYearly: return !HasYear(prefix_index);
        case kRestartMonthly: return !HasYear(prefix_index) || !HasMonth(prefix_index);
        default: return false;
    }
}

bool CheckRange(const RangeEntries& range, const LocalTime& today, const WasIssued& issued) {
    const std::string in = "Nummernkreis \"" + range.name + "\": ";
    int32_t counter = 0, first = 0;
    if (!ValidateCounterText(range.format.counter_text, counter)) return false;
    if (!ValidateCounterText(range.first_text, first)) return false;
    if (range.restart_index < 0 || range.restart_index >= kRestartItemCount) {
        Refuse(in + "Wählen Sie, wann der Zähler neu beginnt: nie, jährlich oder monatlich.");
        return false;
    }
    if (RestartCanRepeat(range.format.prefix_index, range.restart_index)) {
        Refuse(in + (range.restart_index == kRestartYearly
                         ? "Ein jährlicher Neubeginn braucht das Jahr in der Nummer, sonst "
                           "wiederholen sich die Nummern. Wählen Sie einen Datumsteil mit Jahr."
                         : "Ein monatlicher Neubeginn braucht Jahr und Monat in der Nummer, "
                           "sonst wiederholen sich die Nummern. Wählen Sie einen Datumsteil mit "
                           "Jahr und Monat."));
        return false;
    }
    std::string next = ComposePreview(range.format, today);
    if (issued && issued(next)) {
        Refuse(in + "Die Nummer " + next +
               " wurde bereits vergeben. Geben Sie im Feld \"Nächster Zähler\" einen Zähler ein, "
               "dessen Nummer noch nicht vergeben ist.");
        return false;
    }
    return true;
}

}  // namespace vexo::forms
