#pragma once

#include <cstdint>
#include <string>

#include "counter.h"
#include "number_source.h"
#include "platform.h"

namespace vexo::forms {

// What the options dialog's controls hold. Texts are UTF-8 as the file stores them
// (already reduced to the ANSI code page by the window layer).
struct OptionsEntries {
    std::string text_before;
    int prefix_index = 0;  // PrefixKind
    int sep_index = 0;     // SeparatorKind
    std::string text_after;
    std::string counter_text = "1";
    // Stored Padding; the item text, WidthOfPadding(index), is the digit count. Its default is the
    // one the numbers are issued with, so that OK on a fresh install keeps their width.
    int padding_index = kDefaultPadding;
    bool leading_text = false;
};

inline constexpr int kPrefixItemCount = 12;
inline constexpr int kSeparatorItemCount = 5;
inline constexpr int kPaddingItemCount = 8;
inline constexpr size_t kCounterMaxLength = 8;

// The number format the entries give, and the entries that show a format and its next
// counter: the one mapping between the dialog's lists and a format, for the files' options, the
// ranges and the team's range. List values a hand-edited file or database puts outside the
// lists are shown as "(ohne)", which is what the core composes for them, and a width below or
// above the padding list as its first or last item.
NumberFormat FormatOfEntries(const OptionsEntries& entries);
OptionsEntries EntriesOfFormat(const NumberFormat& format, int64_t next_counter);

// The settings file as the dialog shows it. List values a hand-edited file puts outside the
// lists are brought into them: a date part or separator the core does not know is shown as
// "(ohne)", which is what the core composes for it; a padding below or above the list is shown
// as its first or last item.
OptionsEntries LoadOptionsEntries();

// A range's format and counter as the dialog shows them, brought into the lists as above.
OptionsEntries EntriesOfRange(const Range& range);

// The options of `source`'s "Standard" range alone, where its settings name no other
// (RangeSettings::every_range false). Throws vexo::Error (German) when the source cannot read it.
OptionsEntries LoadRangeOptionsEntries(NumberSource& source);

enum class RangeSave {
    Saved,
    CounterRefused,  // invalid text, or a number already issued
    Failed,          // the source refused or could not be reached; nothing changed
};

// OK for those: checks the counter text (its message), then saves format and counter of
// "Standard" with its rule as it stands. Every refusal and failure is shown as a message; the
// dialog stays open.
RangeSave SaveRangeOptionsEntries(NumberSource& source, const OptionsEntries& entries);

// The preview for `entries` on `today`. An invalid counter text is reported (the counter
// message) and the preview then uses counter 0.
std::string ComposePreview(const OptionsEntries& entries, const LocalTime& today);

// The counter check when leaving the field: false after the counter message.
bool CheckCounterText(const std::string& text);

// OK: checks the counter (false after its message, nothing written) and saves format and
// counter of "Standard" through the number source, whose journal records a counter set by hand.
// A failed write throws SettingsWriteError.
bool SaveOptionsEntries(const OptionsEntries& entries);

}  // namespace vexo::forms
