#include "team_options.h"

#include <algorithm>

#include "counter.h"
#include "error.h"
#include "platform.h"

namespace vexo::forms {
namespace {

// As for the local settings: values outside the lists show as "(ohne)" or the nearest width.
int ListIndex(int32_t value, int count) {
    return value >= 0 && value < count ? value : 0;
}

}  // namespace

OptionsEntries EntriesOfRange(const team::Range& range) {
    OptionsEntries e;
    e.text_before = range.format.TextBefore;
    e.prefix_index = ListIndex(range.format.Prefix, kPrefixItemCount);
    e.sep_index = ListIndex(range.format.Sep, kSeparatorItemCount);
    e.text_after = range.format.TextAfter;
    e.counter_text = std::to_string(range.next_counter);
    e.padding_index = static_cast<int>(
        std::clamp<int64_t>(PaddingOfWidth(range.format.Width), 0, kPaddingItemCount - 1));
    e.leading_text = range.format.LeadingText;
    return e;
}

OptionsEntries LoadTeamOptionsEntries(const team::TeamConfig& config) {
    return EntriesOfRange(team::TeamStore(config).ReadRange());
}

TeamSave SaveTeamOptionsEntries(const team::TeamConfig& config, const OptionsEntries& e) {
    team::Range range;
    if (!ValidateCounterText(e.counter_text, range.next_counter)) return TeamSave::CounterRefused;
    range.name = config.range;
    range.format.TextBefore = e.text_before;
    range.format.Prefix = e.prefix_index;
    range.format.Sep = e.sep_index;
    range.format.TextAfter = e.text_after;
    range.format.Width = WidthOfPadding(e.padding_index);
    range.format.LeadingText = e.leading_text;
    try {
        team::TeamStore(config).SaveRange(range);
        return TeamSave::Saved;
    } catch (const team::CounterRefused& refused) {
        CurrentPlatform().ShowMessage(refused.what(), MessageKind::Error);
        return TeamSave::CounterRefused;
    } catch (const Error& failed) {
        CurrentPlatform().ShowMessage(failed.what(), MessageKind::Error);
        return TeamSave::Failed;
    }
}

}  // namespace vexo::forms
