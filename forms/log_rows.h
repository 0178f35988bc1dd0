#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "log_table.h"

namespace vexo::forms {

// What the log viewer shows: the local log file or the team's log in the database. Texts are
// UTF-8. Reading a cell may fetch from the source; failures throw vexo::Error.
class LogRows {
public:
    virtual ~LogRows() = default;

    virtual std::vector<std::string> Captions() const = 0;
    virtual size_t RowCount() const = 0;
    virtual std::string Cell(size_t position, int column) = 0;
    // One of the widest texts of a column, for sizing it.
    virtual std::string WidestCell(int column) = 0;

    // Orders the rows; `position` is the current row, and the result is where that row stands
    // afterwards.
    virtual size_t SortBy(int column, bool ascending, size_t position) = 0;
    virtual int sort_column() const = 0;  // -1: as stored
    virtual bool ascending() const = 0;

    // Type-ahead: the first position from `start` on whose cell in `column` begins with
    // `prefix`, ignoring case where the source can.
    virtual std::optional<size_t> FindPrefix(int column, const std::string& prefix,
                                             size_t start) = 0;
};

// The local log file "vexolog.csv".
class FileLogRows : public LogRows {
public:
    explicit FileLogRows(LogTable table) : table_(std::move(table)) {}

    std::vector<std::string> Captions() const override;
    size_t RowCount() const override { return table_.RowCount(); }
    std::string Cell(size_t position, int column) override;
    std::string WidestCell(int column) override;
    size_t SortBy(int column, bool ascending, size_t position) override;
    int sort_column() const override { return table_.sort_column(); }
    bool ascending() const override { return table_.ascending(); }
    std::optional<size_t> FindPrefix(int column, const std::string& prefix, size_t start) override;

private:
    LogTable table_;
};

}  // namespace vexo::forms
