#include "options_entries.h"

#include <algorithm>

#include "counter.h"
#include "error.h"
#include "number_format.h"
#include "number_source.h"
#include "platform.h"
#include "settings.h"

namespace vexo::forms {
namespace {

int ListIndex(int32_t value, int count) {
    return value >= 0 && value < count ? value : 0;
}

// The source's first range ("Standard" where there are several), its rule as it stands, saved
// with the entries' format and next counter.
void SaveFirstRange(NumberSource& source, const OptionsEntries& e, int32_t counter) {
    Range range = source.ReadRanges().front();
    range.format = FormatOfEntries(e);
    range.next_counter = counter;
    source.SaveRange(range, false);
}

}  // namespace

NumberFormat FormatOfEntries(const OptionsEntries& e) {
    NumberFormat f;
    f.TextBefore = e.text_before;
    f.Prefix = e.prefix_index;
    f.Sep = e.sep_index;
    f.TextAfter = e.text_after;
    f.Width = WidthOfPadding(e.padding_index);
    f.LeadingText = e.leading_text;
    return f;
}

OptionsEntries EntriesOfFormat(const NumberFormat& f, int64_t next_counter) {
    OptionsEntries e;
    e.text_before = f.TextBefore;
    e.prefix_index = ListIndex(f.Prefix, kPrefixItemCount);
    e.sep_index = ListIndex(f.Sep, kSeparatorItemCount);
    e.text_after = f.TextAfter;
    e.counter_text = std::to_string(next_counter);
    e.padding_index =
        static_cast<int>(std::clamp<int64_t>(PaddingOfWidth(f.Width), 0, kPaddingItemCount - 1));
    e.leading_text = f.LeadingText;
    return e;
}

OptionsEntries LoadOptionsEntries() {
    Settings s = Settings::Load();
    return EntriesOfFormat(ReadNumberFormat(s), ReadCounterValue(s));
}

OptionsEntries EntriesOfRange(const Range& range) {
    return EntriesOfFormat(range.format, range.next_counter);
}

OptionsEntries LoadRangeOptionsEntries(NumberSource& source) {
    return EntriesOfRange(source.ReadRanges().front());
}

RangeSave SaveRangeOptionsEntries(NumberSource& source, const OptionsEntries& e) {
    int32_t counter = 0;
    if (!ValidateCounterText(e.counter_text, counter)) return RangeSave::CounterRefused;
    try {
        SaveFirstRange(source, e, counter);
        return RangeSave::Saved;
    } catch (const CounterRefused& refused) {
        CurrentPlatform().ShowMessage(refused.what(), MessageKind::Error);
        return RangeSave::CounterRefused;
    } catch (const Error& failed) {
        CurrentPlatform().ShowMessage(failed.what(), MessageKind::Error);
        return RangeSave::Failed;
    }
}

std::string ComposePreview(const OptionsEntries& entries, const LocalTime& today) {
    int32_t counter = 0;
    if (!ValidateCounterText(entries.counter_text, counter)) counter = 0;
    return ComposeNumber(FormatOfEntries(entries), counter, today);
}

bool CheckCounterText(const std::string& text) {
    int32_t ignored = 0;
    return ValidateCounterText(text, ignored);
}

bool SaveOptionsEntries(const OptionsEntries& e) {
    int32_t counter = 0;
    if (!ValidateCounterText(e.counter_text, counter)) return false;
    SaveFirstRange(*OpenNumberSource(), e, counter);
    return true;
}

}  // namespace vexo::forms
