#pragma once

// The options dialog's list of number ranges: add, rename, deactivate, and the checks of one
// range before it is saved. "Standard" is always first and can be neither renamed nor
// deactivated, so that everything that numbers without naming a range keeps working.
#include <functional>
#include <string>
#include <vector>

#include "options_entries.h"
#include "platform.h"
#include "ranges.h"

namespace vexo::forms {

// The restart list's items, indexed by Restart.
inline constexpr int kRestartItemCount = 3;
inline constexpr const char* kRestartItemTexts[kRestartItemCount] = {"nie", "jährlich",
                                                                     "monatlich"};

// One range as the dialog holds it.
struct RangeEntries {
    std::string name;
    OptionsEntries format;  // the existing fields; counter_text is the next counter
    int restart_index = static_cast<int>(Restart::Never);
    std::string first_text = "1";  // the counter a restart begins with
    bool active = true;
    bool stored = false;  // in the settings file already (else added in this dialog)
};

// The ranges of the settings file, "Standard" first.
std::vector<RangeEntries> LoadRangeEntries();

// The ranges as the options dialog opens them: "Standard" with `standard` (the fields as the
// dialog always loaded them) and its rule, then the other ranges.
std::vector<RangeEntries> LoadDialogRanges(const OptionsEntries& standard);

// The list's line for a range: its name, an inactive one marked.
std::string RangeListText(const RangeEntries& entries);

class RangeList {
public:
    // `ranges` as stored; "Standard" is put first (and added when missing).
    explicit RangeList(std::vector<RangeEntries> ranges);

    const std::vector<RangeEntries>& ranges() const { return ranges_; }
    RangeEntries& at(size_t index) { return ranges_.at(index); }

    // Each returns false after a German message and then changes nothing.
    // A new active range with the format of range `like`, counter and first counter 1; it is
    // the last one.
    bool Add(const std::string& name, size_t like);
    // Only a range added in this dialog: a stored name is part of the journal's entries.
    bool Rename(size_t index, const std::string& name);
    bool SetActive(size_t index, bool active);

private:
    // The message for `name` as the name of range `index` (npos for a new one); empty: fine.
    std::string NameProblem(const std::string& name, size_t index) const;

    std::vector<RangeEntries> ranges_;
};

// The range the entries describe; false after the counter message when a counter is no number.
bool RangeOfEntries(const RangeEntries& entries, Range& range);

// Answers whether a number text was issued before.
using WasIssued = std::function<bool(const std::string& number)>;

// The checks of the existing dialog for one range, plus its first counter and restart rule,
// and that its next number (composed for `today`) was not issued before. False after the
// German message.
bool CheckRange(const RangeEntries& entries, const LocalTime& today, const WasIssued& issued);

// OK: checks every range (false after the message of the first refused, whose index goes to
// `refused`; nothing written), then saves each through the files' number source, which checks
// them again under the data lock.
bool SaveRangeList(const RangeList& list, const LocalTime& today, const WasIssued& issued,
                   size_t* refused = nullptr);

// Whether the number source's journal holds `number`. A journal that cannot be read answers
// no: the save and the next issue refuse it with its own message.
bool NumberWasIssued(const std::string& number);

// The options dialog's OK. With "Standard" alone and without a rule the seven keys are written
// as they always were (and the journal records a counter set by hand); otherwise every range is
// saved as SaveRangeList does. Either way a next counter whose number was issued is refused.
bool SaveDialogRanges(const RangeList& list, const LocalTime& today, const WasIssued& issued,
                      size_t* refused = nullptr);

}  // namespace vexo::forms
