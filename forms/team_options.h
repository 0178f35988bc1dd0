#pragma once

#include "options_entries.h"
#include "team_store.h"

// The options dialog in team mode: the range's format and counter in the team database, with
// the same entries, checks and preview as the local settings.
namespace vexo::forms {

OptionsEntries EntriesOfRange(const team::Range& range);

// The range as the dialog shows it. Throws vexo::Error (German) when the server cannot be
// reached or the range does not exist.
OptionsEntries LoadTeamOptionsEntries(const team::TeamConfig& config);

enum class TeamSave {
    Saved,
    CounterRefused,  // invalid text, or a number at or below the highest issued
    Failed,          // the server refused or could not be reached; nothing changed
};

// OK: checks the counter text (its message), then stores format and counter in one
// transaction, which refuses a counter at or below the highest number already issued. Every
// refusal and failure is shown as a message; the dialog stays open.
TeamSave SaveTeamOptionsEntries(const team::TeamConfig& config, const OptionsEntries& entries);

}  // namespace vexo::forms
