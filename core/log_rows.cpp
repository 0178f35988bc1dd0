#include "log_rows.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "einvoice_ledger.h"
#include "files.h"
#include "journal.h"
#include "journal_file.h"
#include "text.h"

namespace vexo {
namespace {

// After the file's four columns.
constexpr int kColumnStatus = kLogColumnCount;

}  // namespace

std::string VoidedStatus(const VoidedNumbers& voided, const std::string& number) {
    auto found = voided.find(number);
    return found == voided.end() ? std::string() : "storniert: " + found->second;
}

std::vector<std::string> FileLogRows::Captions() const {
    return {"Vexo", "Datum", "Anwendung", "Benutzer", "Status"};
}

std::string FileLogRows::Cell(size_t position, int column) {
    if (column == kColumnStatus) {
        const std::string number = table_.FieldUtf8(position, kColumnNumber);
        std::string status = VoidedStatus(voided_, number);
        if (status.empty() && open_.count(number)) status = kOpenDrawStatus;
        return status;
    }
    return table_.FieldUtf8(position, column);
}

std::string FileLogRows::WidestCell(int column) {
    if (column == kColumnStatus) {
        std::string widest;
        for (const auto& [number, reason] : voided_) {
            std::string status = VoidedStatus(voided_, number);
            if (status.size() > widest.size()) widest = status;
        }
        if (!open_.empty() && widest.size() < std::string_view(kOpenDrawStatus).size())
            widest = kOpenDrawStatus;
        return widest;
    }
    if (table_.RowCount() == 0) return {};
    return table_.FieldUtf8(table_.LongestFieldPosition(column), column);
}

bool FileLogRows::IsVoided(size_t position) {
    return !voided_.empty() && voided_.count(table_.FieldUtf8(position, kColumnNumber)) > 0;
}

size_t FileLogRows::SortBy(int column, bool ascending, size_t position) {
    // The status is the journal's, not the file's: the rows keep their order.
    if (!Sortable(column)) return position;
    size_t row = position < table_.RowCount() ? table_.RowAt(position) : 0;
    table_.SortBy(column, ascending);
    return table_.PositionOf(row);
}

std::optional<size_t> FileLogRows::FindPrefix(int column, const std::string& prefix, size_t start) {
    if (column == kColumnStatus) return std::nullopt;
    return table_.FindPrefix(column, ToAnsi(prefix), start);
}

VoidedNumbers ReadFileVoidedNumbers() {
    std::string bytes;
    if (files::ReadAll(journal::JournalPath(), bytes) != files::ReadResult::Read) return {};
    // Only the lines of voids are found and parsed: a long journal adds little to opening.
    const std::string kind =
        ";\"" + ToAnsi(std::string(journal::KindText(journal::Kind::Voided))) + "\";";
    const std::boyer_moore_horspool_searcher searcher(kind.begin(), kind.end());
    VoidedNumbers voided;
    const char* const first = bytes.data();
    const char* const last = first + bytes.size();
    for (const char* at = std::search(first, last, searcher); at != last;
         at = std::search(at, last, searcher)) {
        const char* start = at;
        while (start != first && start[-1] != '\n') --start;
        at = std::find(at, last, '\n');
        auto entry =
            journal::ParseFileLine(std::string_view(start, static_cast<size_t>(at - start)));
        if (entry && entry->kind == journal::Kind::Voided) voided[entry->number] = entry->reason;
    }
    return voided;
}

}  // namespace vexo

namespace vexo {

OpenNumbers ReadFileOpenNumbers() {
    std::string bytes;
    if (files::ReadAll(journal::JournalPath(), bytes) != files::ReadResult::Read) return {};
    // A number drawn for an e-invoice ends its line with two checksums (its input's and its
    // hash), as an "E-Rechnung" entry does: only such lines are parsed.
    OpenNumbers open;
    auto hex = [](std::string_view t) {
        return t.find_first_not_of("0123456789abcdef") == std::string_view::npos;
    };
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() < 131 || line[line.size() - 65] != ';' || line[line.size() - 130] != ';' ||
            !hex(line.substr(line.size() - 129, 64)))
            continue;
        auto entry = journal::ParseFileLine(line);
        if (entry && !entry->input_sha256.empty()) open.insert(entry->number);
    }
    if (open.empty()) return open;
    for (const journal::Entry& e : EInvoiceEntries(bytes)) open.erase(e.number);
    for (const auto& [number, reason] : ReadFileVoidedNumbers()) open.erase(number);
    return open;
}

}  // namespace vexo
