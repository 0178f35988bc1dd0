#pragma once

// The whole reading of a journal, one entry at a time in sequence order, into the check
// report. Memory grows with the distinct numbers, not with the entries' texts.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "journal.h"

namespace vexo::team {

class JournalCheck {
public:
    void Add(const journal::Entry& entry);
    // The number that the journal records as issued (or taken over) with this counter, for
    // comparing the log; empty when none.
    const std::string* IssuedNumber(int64_t counter) const;
    void AddLogDifference(journal::LogDifference difference);
    journal::CheckReport Finish();

private:
    journal::CheckReport report_;
    std::string previous_hash_ = journal::kFirstPreviousHash;
    std::unordered_map<std::string, std::vector<int64_t>> issued_;  // number -> sequences
    std::map<int64_t, std::string> counters_;                       // issued counter -> number
    std::map<int64_t, journal::GapReason> unused_;                  // voided / not placed counters
    std::vector<int64_t> counter_sets_;  // the next counters the user set
};

}  // namespace vexo::team
