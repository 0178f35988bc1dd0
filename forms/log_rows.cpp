#include "log_rows.h"

#include "files.h"

namespace vexo::forms {

std::vector<std::string> FileLogRows::Captions() const {
    return {"Vexo", "Datum", "Anwendung", "Benutzer"};
}

std::string FileLogRows::Cell(size_t position, int column) {
    return table_.FieldUtf8(position, column);
}

std::string FileLogRows::WidestCell(int column) {
    if (table_.RowCount() == 0) return {};
    return table_.FieldUtf8(table_.LongestFieldPosition(column), column);
}

size_t FileLogRows::SortBy(int column, bool ascending, size_t position) {
    size_t row = position < table_.RowCount() ? table_.RowAt(position) : 0;
    table_.SortBy(column, ascending);
    return table_.PositionOf(row);
}

std::optional<size_t> FileLogRows::FindPrefix(int column, const std::string& prefix, size_t start) {
    return table_.FindPrefix(column, ToAnsi(prefix), start);
}

}  // namespace vexo::forms
