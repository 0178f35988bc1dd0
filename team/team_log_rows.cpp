#include "team_log_rows.h"

#include <algorithm>
#include <cstdio>

#include "issue_log.h"
#include "team_journal.h"
#include "text.h"

namespace vexo::team {
namespace {

constexpr LogSort kSorts[kTeamLogColumnCount] = {LogSort::Counter,     LogSort::Time,
                                                 LogSort::Application, LogSort::User,
                                                 LogSort::Machine,     LogSort::Status};

bool IsTextColumn(int column) {
    return column >= kTeamColumnApplication && column < kTeamLogColumnCount;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoreCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

}  // namespace

std::string TeamLogCell(const LogRow& row, int column) {
    switch (column) {
        case kTeamColumnNumber: return row.number;
        case kTeamColumnTime: return FormatLogTime(row.time);
        case kTeamColumnApplication: return row.application;
        case kTeamColumnUser: return row.user;
        case kTeamColumnMachine: return row.machine;
        case kTeamColumnStatus: return row.status;
        default: return {};
    }
}

TeamLogRows::TeamLogRows(const TeamConfig& config, int64_t page_size)
    : connection_(config.connection),
      range_(config.range),
      page_size_(std::max<int64_t>(page_size, 1)) {
    count_ = log_.LogSize(range_);
    TeamJournal journal(connection_, log_);
    open_ = journal.ReadOpenNumbers();
}

std::vector<std::string> TeamLogCaptions() {
    return {"Vexo", "Datum", "Anwendung", "Benutzer", "Rechner", "Status"};
}

std::vector<std::string> TeamLogRows::Captions() const {
    return TeamLogCaptions();
}

const std::vector<LogRow>& TeamLogRows::Page(int64_t page) {
    auto found = pages_.find(page);
    if (found != pages_.end()) {
        recent_.remove(page);
        recent_.push_front(page);
        return found->second;
    }
    std::vector<LogRow> rows;
    auto before = pages_.find(page - 1);
    if (before != pages_.end() && static_cast<int64_t>(before->second.size()) == page_size_) {
        rows = log_.ReadLogPageAfter(range_, order_, before->second.back(), page_size_);
        ++key_reads_;
    } else if (page * page_size_ <= count_ / 2) {
        rows = log_.ReadLogPage(range_, order_, page * page_size_, page_size_);
        ++offset_reads_;
    } else {
        // The far half is nearer from the other end: read backwards and turn the rows round.
        int64_t n = std::min(page_size_, count_ - page * page_size_);
        rows = log_.ReadLogPage(range_, {order_.column, !order_.ascending},
                                std::max<int64_t>(count_ - page * page_size_ - n, 0), n);
        std::reverse(rows.begin(), rows.end());
        ++offset_reads_;
    }
    for (const auto& row : rows)
        for (int c = 0; c < kTeamLogColumnCount; ++c) {
            std::string cell = TeamLogCell(row, c);
            if (cell.size() > widest_[c]) {
                widest_[c] = cell.size();
                widest_text_[c] = cell;
            }
        }
    if (pages_.size() >= kPagesKept) {
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(page);
    return pages_.emplace(page, std::move(rows)).first->second;
}

const LogRow& TeamLogRows::Row(size_t position) {
    static const LogRow kNone;
    const auto& rows = Page(static_cast<int64_t>(position) / page_size_);
    size_t at = position % static_cast<size_t>(page_size_);
    // Rows deleted since the count was taken show empty.
    return at < rows.size() ? rows[at] : kNone;
}

std::string TeamLogRows::Cell(size_t position, int column) {
    if (position >= RowCount()) return {};
    const LogRow& row = Row(position);
    if (column == kTeamColumnStatus && row.status == kStatusIssued && open_.count(row.number))
        return kOpenDrawStatus;
    return TeamLogCell(row, column);
}

std::string TeamLogRows::WidestCell(int column) {
    if (column < 0 || column >= kTeamLogColumnCount) return {};
    if (count_ > 0 && pages_.empty()) Page(0);
    return widest_text_[column];
}

size_t TeamLogRows::SortBy(int column, bool ascending, size_t position) {
    if (column < 0 || column >= kTeamLogColumnCount) return position;
    std::optional<LogRow> current;
    if (position < RowCount()) current = Row(position);
    order_ = {kSorts[column], ascending};
    sort_column_ = column;
    pages_.clear();
    recent_.clear();
    if (!current || current->range.empty()) return 0;
    return static_cast<size_t>(log_.LogPosition(range_, order_, *current));
}

void TeamLogRows::SetVoided(VoidedNumbers) {
    pages_.clear();
    recent_.clear();
}

std::optional<size_t> TeamLogRows::FindPrefix(int column, const std::string& prefix, size_t start) {
    if (count_ == 0 || column < 0 || column >= kTeamLogColumnCount) return std::nullopt;
    if (start >= RowCount()) start = 0;
    if (IsTextColumn(column) && column == sort_column_ && order_.ascending) {
        // Sorted this way, the matches stand together from the first text at or after it.
        auto first = static_cast<size_t>(log_.LogPositionOfText(range_, kSorts[column], prefix));
        if (start > first && start < RowCount() && StartsWith(Cell(start, column), prefix))
            return start;
        if (first < RowCount() && StartsWith(Cell(first, column), prefix)) return first;
        return std::nullopt;
    }
    // Otherwise among the rows of the pages read so far (wrapping round): a search never reads
    // the whole log.
    std::optional<size_t> wrapped;
    for (const auto& [page, rows] : pages_) {
        for (size_t i = 0; i < rows.size(); ++i) {
            auto position = static_cast<size_t>(page * page_size_) + i;
            if (!StartsWith(TeamLogCell(rows[i], column), prefix)) continue;
            if (position >= start) return position;
            if (!wrapped) wrapped = position;
        }
    }
    if (wrapped) return wrapped;
    return std::nullopt;
}

}  // namespace vexo::team
