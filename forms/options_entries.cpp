#include "options_entries.h"

#include <algorithm>

#include "counter.h"
#include "number_format.h"
#include "number_source.h"
#include "settings.h"

namespace vexo::forms {
namespace {

int ListIndex(int32_t value, int count) {
    return value >= 0 && value < count ? value : 0;
}

}  // namespace

OptionsEntries LoadOptionsEntries() {
    Settings s = Settings::Load();
    OptionsEntries e;
    e.counter_text = std::to_string(ReadCounterValue(s));
    e.text_before = s.Get(setting::kTextBefore);
    e.prefix_index = ListIndex(s.Get(setting::kPrefix), kPrefixItemCount);
    e.sep_index = ListIndex(s.Get(setting::kSep), kSeparatorItemCount);
    e.text_after = s.Get(setting::kTextAfter);
    e.padding_index = std::clamp(s.Get(setting::kPadding), 0, kPaddingItemCount - 1);
    e.leading_text = s.Get(setting::kLeadingText);
    return e;
}

std::string ComposePreview(const OptionsEntries& entries, const LocalTime& today) {
    int32_t counter = 0;
    if (!ValidateCounterText(entries.counter_text, counter)) counter = 0;
    NumberFormat f;
    f.TextBefore = entries.text_before;
    f.Prefix = entries.prefix_index;
    f.Sep = entries.sep_index;
    f.TextAfter = entries.text_after;
    f.Width = WidthOfPadding(entries.padding_index);
    f.LeadingText = entries.leading_text;
    return ComposeNumber(f, counter, today);
}

bool CheckCounterText(const std::string& text) {
    int32_t ignored = 0;
    return ValidateCounterText(text, ignored);
}

bool SaveOptionsEntries(const OptionsEntries& e) {
    Numbering n;
    if (!ValidateCounterText(e.counter_text, n.next_counter)) return false;
    n.format.TextBefore = e.text_before;
    n.format.Prefix = e.prefix_index;
    n.format.Sep = e.sep_index;
    n.format.TextAfter = e.text_after;
    n.format.Width = WidthOfPadding(e.padding_index);
    n.format.LeadingText = e.leading_text;
    // Through the files' source: the journal records a counter set by hand.
    OpenFileNumberSource()->SetCounter(n);
    return true;
}

}  // namespace vexo::forms
