#pragma once

// Issuing from a team range: one transaction per number (counter, restart by the number's
// date, journal entry, log row), and what follows when the commit's answer is lost or the
// number cannot be placed.
#include <cstdint>
#include <string>

#include "connection.h"
#include "team_journal.h"
#include "team_ranges.h"

namespace vexo::odbc {
class Failure;
}  // namespace vexo::odbc

namespace vexo::team {

struct Issued {
    std::string range;
    std::string number;
    int32_t counter = 0;
    int64_t sequence = 0;     // its entry in the range's journal
    std::string next_number;  // the counter after it in the format it was composed in
    std::string period;       // of a range that restarts
    journal::Entry entry;     // its issuing entry
};

class TeamIssue {
public:
    TeamIssue(TeamConnection& connection, TeamJournal& journal, TeamRanges& ranges)
        : c_(connection), journal_(journal), ranges_(ranges) {}

    // The number that the next issue from `range` will carry. Changes nothing.
    std::string ReadNextNumber(const std::string& range);
    // One transaction: advance the range's counter (which locks its row), compose, log with
    // status "vergeben", commit. No two callers anywhere receive the same number.
    // `input_sha256`: what an e-invoice's number is drawn for (recorded where the database
    // keeps it).
    Issued Draw(const std::string& range, const std::string& application,
                const std::string& input_sha256 = {});
    // After a commit whose number could not be placed into the document.
    void MarkNotPlaced(const Issued& issued, const std::string& reason);

private:
    Issued ConfirmAfterLostCommit(const Issued& issued, const odbc::Failure& lost);
    std::string IssuedBefore(const std::string& range, const std::string& number);
    bool AppendIssued(const journal::Entry& entry, const std::string& application);
    std::string RangeWithChainHeadSql();

    TeamConnection& c_;
    TeamJournal& journal_;
    TeamRanges& ranges_;
};

}  // namespace vexo::team
