#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "connection.h"
#include "log_rows.h"
#include "team_config.h"
#include "team_log.h"

namespace vexo::team {

enum TeamLogColumn : int {
    kTeamColumnNumber,       // "Vexo", ordered by the counter
    kTeamColumnTime,         // "Datum"
    kTeamColumnApplication,  // "Anwendung"
    kTeamColumnUser,         // "Benutzer"
    kTeamColumnMachine,      // "Rechner"
    kTeamColumnStatus,       // "Status"
    kTeamLogColumnCount
};

// The team's log as the log viewer shows it, read from the database a page at a time: the
// list asks for the rows it draws, and only their pages are read. A page that follows one
// already read is found by its key (no OFFSET), as scrolling on does; a jump reads its page
// with OFFSET ... FETCH. Sorting orders in the database (ORDER BY, from an index). Holds one
// connection while the viewer is open and a few pages in memory, however long the log is.
class TeamLogRows : public LogRows {
public:
    static constexpr int64_t kPageSize = 100;
    static constexpr size_t kPagesKept = 32;

    explicit TeamLogRows(const TeamConfig& config, int64_t page_size = kPageSize);

    std::vector<std::string> Captions() const override;
    size_t RowCount() const override { return static_cast<size_t>(count_); }
    std::string Cell(size_t position, int column) override;
    std::string WidestCell(int column) override;
    size_t SortBy(int column, bool ascending, size_t position) override;
    int sort_column() const override { return sort_column_; }
    bool ascending() const override { return order_.ascending; }
    std::optional<size_t> FindPrefix(int column, const std::string& prefix, size_t start) override;
    // The rows show their status themselves: after a void they are read again.
    void SetVoided(VoidedNumbers) override;

    const LogRow& Row(size_t position);

    // Queries so far, by kind: pages by key and by OFFSET.
    int64_t key_reads() const { return key_reads_; }
    int64_t offset_reads() const { return offset_reads_; }

private:
    const std::vector<LogRow>& Page(int64_t page);

    TeamConnection connection_;
    TeamLog log_{connection_};
    OpenNumbers open_;  // read once, as the viewer opens
    std::string range_;
    int64_t page_size_;
    LogOrder order_;
    int sort_column_ = -1;
    int64_t count_ = 0;
    std::map<int64_t, std::vector<LogRow>> pages_;
    std::list<int64_t> recent_;  // most recently used first
    std::vector<size_t> widest_ = std::vector<size_t>(kTeamLogColumnCount);
    std::vector<std::string> widest_text_ = std::vector<std::string>(kTeamLogColumnCount);
    int64_t key_reads_ = 0;
    int64_t offset_reads_ = 0;
};

// The captions of the team log's columns.
std::vector<std::string> TeamLogCaptions();
// A cell of a team log row as the viewer shows it.
std::string TeamLogCell(const LogRow& row, int column);

}  // namespace vexo::team
