// vexolog.csv as any bytes: the core's reader and the log viewer's table must agree on every
// field, sort into a true order and find what a plain search finds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "fuzz_check.h"
#include "issue_log.h"
#include "log_table.h"

namespace {

using namespace vexo;
using vexo::LogTable;

std::string Upper(std::string_view s) {
    std::string out;
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) b -= 0x20;
        if (b == 0x9A || b == 0x9C || b == 0x9E) b -= 0x10;
        if (b == 0xFF) b = 0x9F;
        out += static_cast<char>(b);
    }
    return out;
}

std::string Field(const LogRecord& r, int column) {
    switch (column) {
        case kColumnNumber: return r.number;
        case kColumnTime: return r.time;
        case kColumnApplication: return r.application;
        default: return r.user;
    }
}

void CheckSorted(const LogTable& t, int column, bool ascending) {
    std::vector<bool> seen(t.RowCount());
    for (size_t p = 0; p < t.RowCount(); ++p) {
        size_t row = t.RowAt(p);
        FUZZ_CHECK(row < seen.size() && !seen[row]);
        seen[row] = true;
        if (p < 8) FUZZ_CHECK(t.PositionOf(row) == p);
        if (p == 0) continue;
        std::string a = Upper(t.Field(p - 1, column)), b = Upper(t.Field(p, column));
        if (!ascending) std::swap(a, b);
        // Ordered, and equal fields in file order.
        FUZZ_CHECK(a < b || (a == b && t.RowAt(p - 1) < row));
    }
}

void CheckSearch(const LogTable& t, int column, std::string_view prefix, size_t start) {
    auto found = t.FindPrefix(column, prefix, start);
    std::string wanted = Upper(prefix);
    size_t n = t.RowCount();
    std::optional<size_t> expected;
    if (start >= n) start = 0;  // a start beyond the rows searches from the top
    for (size_t k = 0; k < n && !expected; ++k) {
        size_t pos = (start + k) % n;
        if (Upper(t.Field(pos, column)).rfind(wanted, 0) == 0) expected = pos;
    }
    if (n == 0) expected.reset();
    FUZZ_CHECK(found == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks what to search and where; the rest is the file.
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<LogRecord> records = ParseLog(FromAnsi(bytes));
    LogTable table(bytes);
    FUZZ_CHECK(table.RowCount() == records.size());
    for (size_t p = 0; p < records.size(); ++p)
        for (int c = 0; c < kLogColumnCount; ++c)
            FUZZ_CHECK(table.FieldUtf8(p, c) == Field(records[p], c));
    FUZZ_CHECK(table.Field(records.size(), 0).empty() && table.Field(0, 4).empty());
    FUZZ_CHECK(table.MemoryBytes() >= bytes.size());

    for (int c = 0; c < kLogColumnCount; ++c) {
        size_t longest = table.LongestFieldPosition(c);
        std::string widest = table.Field(longest, c);
        if (widest.find('"') != std::string::npos) continue;  // measured with quotes doubled
        for (size_t p = 0; p < table.RowCount(); ++p) {
            std::string f = table.Field(p, c);
            FUZZ_CHECK(f.size() <= widest.size() || f.find('"') != std::string::npos);
        }
    }

    // Search for the start of some field, before sorting and after.
    int column = pick % kLogColumnCount;
    bool ascending = (pick & 4) == 0;
    size_t start = pick >> 3;
    std::string prefix;
    if (table.RowCount() > 0) {
        prefix = table.Field(start % table.RowCount(), column);
        prefix.resize(std::min<size_t>(prefix.size(), pick >> 5));
    }
    CheckSearch(table, column, prefix, start);
    CheckSearch(table, column, "\"", start);
    table.SortBy(column, ascending);
    FUZZ_CHECK(table.sort_column() == column && table.ascending() == ascending);
    CheckSorted(table, column, ascending);
    CheckSearch(table, column, prefix, start);
    CheckSearch(table, column, prefix + "\xFF", 0);
    table.SortBy(column, !ascending);
    CheckSorted(table, column, !ascending);
    table.SortBy(-1, true);
    table.SortBy(kLogColumnCount, true);
    FUZZ_CHECK(table.sort_column() == column);
    return 0;
}
