#pragma once

// A range's log in the database (vexo_issue_log) for the log viewer, `vexo log` and the check:
// pages in any order, found by key so that a page deep in a million rows costs what the first
// one does.
#include <cstdint>
#include <string>
#include <vector>

#include "connection.h"
#include "platform.h"

namespace vexo::team {

// Status of a number in the team's log.
inline constexpr char kStatusIssued[] = "vergeben";
inline constexpr char kStatusNotPlaced[] = "nicht eingefügt";

struct LogRow {
    std::string range;
    int32_t counter = 0;
    std::string number;
    LocalTime time;
    std::string application;
    std::string user;
    std::string machine;
    std::string status;
    std::string period;  // of a range that restarts; empty otherwise
};

// The columns the log can be ordered by; rows with equal values follow in the order of the
// log's key, period before counter.
enum class LogSort { Counter, Time, Application, User, Machine, Status };

struct LogOrder {
    LogSort column = LogSort::Counter;
    bool ascending = true;
};

class TeamLog {
public:
    explicit TeamLog(TeamConnection& connection) : c_(connection) {}

    // Rows of the range's log in the order of its key, period before counter, `count` from
    // position `first` (0-based); each row with its period where the database has rule columns.
    std::vector<LogRow> ReadLog(const std::string& range, int64_t first, int64_t count);
    int64_t LogSize(const std::string& range);
    // A page of the log in `order`: `count` rows from position `first` (OFFSET ... FETCH).
    std::vector<LogRow> ReadLogPage(const std::string& range, const LogOrder& order, int64_t first,
                                    int64_t count);
    // The `count` rows that follow `after` in `order`, found by its key (no OFFSET), as
    // scrolling on from a page already read does.
    std::vector<LogRow> ReadLogPageAfter(const std::string& range, const LogOrder& order,
                                         const LogRow& after, int64_t count);
    // The position of `row` in `order`: how many rows come before it.
    int64_t LogPosition(const std::string& range, const LogOrder& order, const LogRow& row);
    // The position of the first row whose text column is at or after `text` in `order`
    // (ascending); for the type-ahead of the log viewer.
    int64_t LogPositionOfText(const std::string& range, LogSort column, const std::string& text);

private:
    TeamConnection& c_;
};

}  // namespace vexo::team
