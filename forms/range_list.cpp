#include "range_list.h"

#include <algorithm>

#include "counter.h"
#include "error.h"
#include "number_source.h"
#include "settings.h"

namespace vexo::forms {
namespace {

bool SameName(const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsStandard(const std::string& name) {
    return SameName(name, kStandardRange);
}

void Refuse(const std::string& text) {
    CurrentPlatform().ShowMessage(text, MessageKind::Error);
}

}  // namespace

std::vector<RangeEntries> LoadRangeEntries() {
    std::vector<RangeEntries> list;
    for (const Range& r : OpenNumberSource()->ReadRanges()) {
        RangeEntries e;
        e.name = r.name;
        e.format = EntriesOfFormat(r.format, r.next_counter);
        e.restart_index = static_cast<int>(r.restart);
        e.first_text = std::to_string(r.start);
        e.active = r.active;
        e.stored = true;
        list.push_back(e);
    }
    return list;
}

std::vector<RangeEntries> LoadDialogRanges(const OptionsEntries& standard) {
    std::vector<RangeEntries> list = LoadRangeEntries();
    auto found = std::find_if(list.begin(), list.end(),
                              [](const RangeEntries& r) { return IsStandard(r.name); });
    if (found == list.end()) {
        RangeEntries fresh;
        fresh.name = kStandardRange;
        fresh.stored = true;
        found = list.insert(list.begin(), fresh);
    }
    found->format = standard;
    return list;
}

std::string RangeListText(const RangeEntries& entries) {
    return entries.active ? entries.name : entries.name + " (inaktiv)";
}

RangeList::RangeList(std::vector<RangeEntries> ranges) : ranges_(std::move(ranges)) {
    auto standard = std::find_if(ranges_.begin(), ranges_.end(),
                                 [](const RangeEntries& r) { return IsStandard(r.name); });
    if (standard == ranges_.end()) {
        RangeEntries fresh;
        fresh.name = kStandardRange;
        fresh.stored = true;  // where it has always been, written or not
        ranges_.insert(ranges_.begin(), fresh);
    } else {
        std::rotate(ranges_.begin(), standard, standard + 1);
    }
    ranges_.front().active = true;
}

std::string RangeList::NameProblem(const std::string& name, size_t index) const {
    // The file's rules for a name; "Standard" is the one range an empty file knows.
    std::string problem = vexo::NameProblem(Settings{}, name);
    if (!problem.empty()) return problem;
    for (size_t i = 0; i < ranges_.size(); ++i)
        if (i != index && SameName(ranges_[i].name, name))
            return "Einen Bereich \"" + name + "\" gibt es bereits (\"" + ranges_[i].name + "\").";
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
        Refuse("Der Bereich \"Standard\" kann nicht umbenannt werden.");
        return false;
    }
    if (ranges_[index].stored) {
        Refuse("Der Bereich \"" + ranges_[index].name +
               "\" ist gespeichert und steht mit seinem Namen im Journal; er kann nicht mehr "
               "umbenannt werden. Deaktivieren Sie ihn und legen Sie einen neuen an.");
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
        Refuse("Der Bereich \"Standard\" kann nicht deaktiviert werden.");
        return false;
    }
    ranges_[index].active = active;
    return true;
}

bool RangeOfEntries(const RangeEntries& e, Range& r) {
    r = Range{};
    r.name = e.name;
    if (!ValidateCounterText(e.format.counter_text, r.next_counter)) return false;
    if (!ValidateCounterText(e.first_text, r.start)) return false;
    r.format = FormatOfEntries(e.format);
    r.restart = static_cast<Restart>(e.restart_index);
    r.active = e.active;
    return true;
}

bool CheckRange(const RangeEntries& entries, const LocalTime& today, const WasIssued& issued) {
    Range range;
    if (!RangeOfEntries(entries, range)) return false;
    if (entries.restart_index < 0 || entries.restart_index >= kRestartItemCount) {
        Refuse("Wählen Sie für den Bereich \"" + entries.name +
               "\", wann der Zähler neu beginnt: nie, jährlich oder monatlich.");
        return false;
    }
    std::string problem = RangeProblem(range);
    if (!problem.empty()) {
        Refuse(problem);
        return false;
    }
    std::string next = ComposeNumber(range.format, range.next_counter, today);
    if (issued && issued(next)) {
        Refuse("Die Nummer " + next + " des Bereichs \"" + entries.name +
               "\" wurde bereits vergeben. Geben Sie im Feld \"Nächster Zähler\" einen Zähler "
               "ein, dessen Nummer noch nicht vergeben ist.");
        return false;
    }
    return true;
}

bool SaveRangeList(const RangeList& list, const LocalTime& today, const WasIssued& issued,
                   size_t* refused) {
    for (size_t i = 0; i < list.ranges().size(); ++i) {
        if (CheckRange(list.ranges()[i], today, issued)) continue;
        if (refused) *refused = i;
        return false;
    }
    std::unique_ptr<NumberSource> source = OpenNumberSource();
    for (const RangeEntries& e : list.ranges()) {
        Range r;
        RangeOfEntries(e, r);
        source->SaveRange(r, !e.stored);
    }
    return true;
}

bool NumberWasIssued(const std::string& number) {
    try {
        // Every range's numbers: the files look in their one journal whatever the range.
        NumberRecord r = OpenNumberSource()->LookUpNumber(kStandardRange, number);
        return r.issued || r.not_placed || r.voided;
    } catch (const Error&) {
        return false;
    }
}

bool SaveDialogRanges(const RangeList& list, const LocalTime& today, const WasIssued& issued,
                      size_t* refused) {
    const RangeEntries& standard = list.ranges().front();
    bool standard_alone = list.ranges().size() == 1 &&
                          standard.restart_index == static_cast<int>(Restart::Never) &&
                          standard.first_text == "1";
    if (!standard_alone) return SaveRangeList(list, today, issued, refused);
    if (!CheckRange(standard, today, issued)) {
        if (refused) *refused = 0;
        return false;
    }
    return SaveOptionsEntries(standard.format);
}

}  // namespace vexo::forms
