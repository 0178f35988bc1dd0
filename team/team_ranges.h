#pragma once

// The range table (vexo_ranges): reading, adding and saving rows, and setting up the tables:
// creating, upgrading, giving the PCs' role its rights.
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "number_source.h"
#include "ranges.h"
#include "team_journal.h"

namespace vexo::team {

// A row of vexo_ranges: format (stored with its Padding, as in vexo.ini), next counter,
// restart rule, first counter, the period of the next counter, active.
using Range = vexo::Range;
using CounterRefused = vexo::CounterRefused;

class TeamRanges {
public:
    TeamRanges(TeamConnection& connection, TeamJournal& journal)
        : c_(connection), journal_(journal) {}

    Range ReadRange(const std::string& name);  // refuses a missing range
    std::optional<Range> FindRange(const std::string& name);
    // Every row of the range table, ordered by name.
    std::vector<Range> ReadRanges();
    // Format and counter (`with_rules`: also rule, first counter and active flag) of the row
    // `name` in one transaction; a counter at or below the highest number already issued in
    // the range (in the period of today, for a range that restarts) is refused
    // (CounterRefused).
    void SaveRange(const std::string& name, const Range& range, bool with_rules = false);
    // Adds `range` as a new row, named range.name. Only the database's owner may; the PCs'
    // role is told so in German.
    void AddRange(const Range& range);

    // Creates the tables when missing, and the row `name` when missing, from `initial`. An
    // existing range's counter is raised to `initial`'s when that is higher, never lowered.
    // A range with a log but no journal yet (kept before there was one) has its log rows taken
    // into the journal. Returns the range as it stands afterwards.
    Range Init(const std::string& name, const Range& initial);
    bool TablesExist();

private:
    void CreateMissingIndexes(bool tables_new);
    void RefuseNumbersIssuedTwice();
    void GrantIssuerRights();
    std::vector<std::string> MissingTables();
    void UpgradeRanges();

    TeamConnection& c_;
    TeamJournal& journal_;
};

}  // namespace vexo::team
