#include "team_options.h"

#include "counter.h"
#include "error.h"
#include "platform.h"

namespace vexo::forms {

OptionsEntries EntriesOfRange(const team::Range& range) {
    return EntriesOfFormat(range.format, range.next_counter);
}

OptionsEntries LoadTeamOptionsEntries(const team::TeamConfig& config) {
    return EntriesOfRange(team::TeamStore(config).ReadRange());
}

TeamSave SaveTeamOptionsEntries(const team::TeamConfig& config, const OptionsEntries& e) {
    team::Range range;
    if (!ValidateCounterText(e.counter_text, range.next_counter)) return TeamSave::CounterRefused;
    range.name = config.range;
    range.format = FormatOfEntries(e);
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
