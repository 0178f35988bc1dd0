#pragma once

// The options dialog's list of number ranges: add, rename, deactivate, and the checks of one
// range before it is saved. "Standard" is always first and can be neither renamed nor
// deactivated, so that everything that numbers without naming a range keeps working.
#include <functional>
#include <string>
#include <vector>

#include "options_entries.h"
#include "platform.h"

namespace vexo::forms {

// When a range's counter starts again at its first value.
enum RestartIndex : int { kRestartNever = 0, kRestartYearly = 1, kRestartMonthly = 2 };
inline constexpr const char* kRestartTexts[] = {"nie", "jährlich", "monatlich"};
inline constexpr int kRestartItemCount = 3;

// Names longer than this would not fit the list and the command bar's menu.
inline constexpr size_t kRangeNameMaxLength = 40;

// One range as the dialog holds it.
struct RangeEntries {
    std::string name;
    OptionsEntries format;  // the existing fields; counter_text is the next counter
    int restart_index = kRestartNever;
    std::string first_text = "1";  // the counter a restart begins with
    bool active = true;
};

class RangeList {
public:
    // `ranges` as stored; "Standard" is put first (and added when missing).
    explicit RangeList(std::vector<RangeEntries> ranges);

    const std::vector<RangeEntries>& ranges() const { return ranges_; }
    RangeEntries& at(size_t index) { return ranges_.at(index); }

    // Each returns false after a German message and then changes nothing.
    // A new active range with the selected range's format, counter and first counter 1; its
    // index is ranges().size() - 1.
    bool Add(const std::string& name, size_t like);
    bool Rename(size_t index, const std::string& name);
    bool SetActive(size_t index, bool active);

private:
    // The message for `name` as the name of range `index` (npos for a new one); empty: fine.
    std::string NameProblem(const std::string& name, size_t index) const;

    std::vector<RangeEntries> ranges_;
};

// Whether `restart_index` could give a number twice with the date part `prefix_index`: a
// yearly restart needs the year in the number, a monthly one the year and the month.
bool RestartCanRepeat(int prefix_index, int restart_index);

// Answers whether a number text was issued before.
using WasIssued = std::function<bool(const std::string& number)>;

// The checks of the existing dialog for one range, plus its first counter and restart rule,
// and that its next number (composed for `today`) was not issued before. False after the
// German message naming the range.
bool CheckRange(const RangeEntries& range, const LocalTime& today, const WasIssued& issued);

}  // namespace vexo::forms
