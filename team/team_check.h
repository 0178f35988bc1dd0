#pragma once

// The whole reading of a range's journal from the database, one entry at a time in sequence
// order, into the check report that the files fill too. A number not placed is a second entry
// here (the issue was committed before placing), so it is no second issue of that number.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "journal.h"

namespace vexo::team {

class TeamJournalCheck {
public:
    void Add(const journal::Entry& entry);
    // The number that the journal records as issued (or taken over) with this counter, for
    // comparing the log; empty when none.
    const std::string* IssuedNumber(int64_t counter, const std::string& period = "") const;
    void AddLogDifference(journal::LogDifference difference);
    journal::CheckReport Finish();

private:
    journal::CheckReport report_;
    std::string previous_hash_ = journal::kFirstPreviousHash;
    std::unordered_map<std::string, std::vector<int64_t>> issued_;  // number -> sequences
    // (period, issued counter) -> number
    std::map<std::pair<std::string, int64_t>, std::string> counters_;
    // Counters run per period in a range that restarts (one period "" in one that never does).
    struct Run {
        int64_t next = 0;          // the counter expected next; 0 before the first
        bool counter_set = false;  // a counter set since the last issue
        int64_t set_to = 0;        // the next counter it set
    };
    std::map<std::string, Run> runs_;
};

}  // namespace vexo::team
