#pragma once

// Team numbering: number ranges shared by several PCs, kept in a database server reached
// through ODBC. Switched on by section "Team" of vexo.ini; without it nothing here is used.
// The store is one connection and its parts by job, each with its own header: the connection
// and its transaction (connection.h), the ranges (team_ranges.h), the journal, the seam of the
// ledger's rules (team_journal.h), the issue (team_issue.h) and the log's pages
// (team_log.h). Every member takes the range it works on.
#include <memory>
#include <string>
#include <vector>

#include "connection.h"
#include "journal.h"
#include "number_source.h"
#include "team_config.h"
#include "team_issue.h"
#include "team_journal.h"
#include "team_log.h"
#include "team_ranges.h"
#include "team_setup.h"

namespace vexo::team {

struct TakeOverResult {
    int64_t taken = 0;    // numbers taken over now
    int64_t voided = 0;   // of them voided
    int64_t already = 0;  // numbers taken over by an earlier run
    std::string next_number;
};

// One connection to the team database and the parts that work over it.
struct TeamStore {
    explicit TeamStore(const TeamConfig& config) : connection(config.connection) {}

    TeamConnection connection;
    TeamLog log{connection};
    TeamJournal journal{connection, log};
    TeamRanges ranges{connection, journal};
    TeamIssue issue{connection, journal, ranges};
};

// Reads the journal of every range (or of `only_range` alone), each chain whole, and the log
// beside each.
journal::CheckReport CheckJournal(TeamStore& store, const std::string& only_range = {});

// Takes a PC's own journal into `range` in one transaction: each number it holds as
// "übernommen" (voided ones voided again), the range's counter raised above the highest.
// A number the range issued itself is refused, and nothing changes; entries taken by an
// earlier run are skipped.
TakeOverResult TakeOver(TeamStore& store, const std::string& range,
                        const std::vector<journal::Entry>& local);

// The number source over the team's database, as OpenNumberSource chooses it for `config`.
std::unique_ptr<NumberSource> OpenTeamNumberSource(const TeamConfig& config);

// An issue that places the number into a document: draw (committed), place; when placing
// fails the log row is marked "nicht eingefügt" and the placing error passes on.
template <typename Place>
std::string IssueAndPlace(const TeamConfig& config, const std::string& application, Place&& place) {
    TeamStore store(config);
    Issued issued = store.issue.Draw(config.range, application);
    try {
        place(issued.number);
    } catch (...) {
        store.issue.MarkNotPlaced(issued, DescribeException(std::current_exception()));
        throw;
    }
    return issued.number;
}

}  // namespace vexo::team
