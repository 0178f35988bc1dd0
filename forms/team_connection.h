#pragma once

#include <string>

#include "team_setup.h"

// The dialog "Team-Verbindung": section "Team" of vexo.ini entered without hand-editing.
namespace vexo::forms {

struct TeamConnectionEntries {
    std::string connection;  // empty: team mode off
    std::string range = team::kDefaultRange;
    bool by_policy = false;  // set by the administrator's policy: shown, never changed here
};

inline constexpr size_t kRangeMaxLength = 50;  // the range's name column

// What vexo.ini holds now; an empty connection when team mode is off.
TeamConnectionEntries LoadTeamConnectionEntries();

struct ConnectionTest {
    bool ok = false;
    std::string text;  // German: what the connection reaches, or why it fails
};

// "Verbindung testen": the entries' checks, then a connection to the server. Never throws.
ConnectionTest TestTeamConnection(const TeamConnectionEntries& entries);

// Whether OK with `entries` leaves team mode, so the dialog asks first (team::kLeaveWarning).
bool LeavesTeamMode(const TeamConnectionEntries& entries);

// OK: an empty connection switches team mode off (the local counter resumes, raised above the
// range's highest number when the server answers; a message says which). Otherwise the
// entries are checked and the connection tested as by "Verbindung testen", and only then is
// section "Team" written. False after a message saying why nothing was written. A failed
// write throws SettingsWriteError.
bool SaveTeamConnectionEntries(const TeamConnectionEntries& entries);

}  // namespace vexo::forms
