#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "log_table.h"

namespace vexo {

// Voided numbers by their text, with the reason given.
using VoidedNumbers = std::map<std::string, std::string>;

// The status of a number as the log viewer shows it: "storniert: <Grund>", or empty.
std::string VoidedStatus(const VoidedNumbers& voided, const std::string& number);

// Numbers drawn for an e-invoice that was never bound to them: the check's open items.
using OpenNumbers = std::set<std::string>;
// Their status in the log viewer.
inline constexpr char kOpenDrawStatus[] =
    "offen: für eine E-Rechnung vergeben, die nie geschrieben wurde";

// What the log viewer shows: the local log file or the team's log in the database, as the
// number source opens it (NumberSource::OpenLog). Texts are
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
    virtual bool Sortable(int /*column*/) const { return true; }
    virtual bool ascending() const = 0;

    // Type-ahead: the first position from `start` on whose cell in `column` begins with
    // `prefix`, ignoring case where the source can.
    virtual std::optional<size_t> FindPrefix(int column, const std::string& prefix,
                                             size_t start) = 0;

    // The numbers voided in the journal, for the rows to show; a source that knows them
    // itself ignores it.
    virtual void SetVoided(VoidedNumbers) {}
    virtual bool IsVoided(size_t /*position*/) { return false; }
    // The open items, for the rows to show; a source that knows them itself ignores it.
    virtual void SetOpen(OpenNumbers) {}
};

// The local log file "vexolog.csv", with a column "Status" from the journal's voided numbers
// (the file's lines stay as they are).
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
    bool Sortable(int column) const override { return column < kLogColumnCount; }
    std::optional<size_t> FindPrefix(int column, const std::string& prefix, size_t start) override;
    void SetVoided(VoidedNumbers voided) override { voided_ = std::move(voided); }
    bool IsVoided(size_t position) override;
    void SetOpen(OpenNumbers open) override { open_ = std::move(open); }

private:
    LogTable table_;
    VoidedNumbers voided_;
    OpenNumbers open_;
};

// The numbers voided in the local journal (vexojournal.csv), with their reasons; none when
// there is no journal.
VoidedNumbers ReadFileVoidedNumbers();
// The numbers of the local journal drawn for an e-invoice and neither bound nor voided.
OpenNumbers ReadFileOpenNumbers();

}  // namespace vexo
