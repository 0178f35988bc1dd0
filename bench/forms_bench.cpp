// The log viewer on a log of a million numbers: opening (file read, index, column widths and
// the first page) and sorting by each column, with the memory the table holds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <random>

#include "issue_log.h"
#include "journal_bytes.h"
#include "journal_file.h"
#include "log_rows.h"
#include "log_table.h"
#include "support/test_platform.h"

namespace {

using vexo::LogTable;

constexpr int kRows = 1000000;
constexpr size_t kPageRows = 20;

// A log as years of use write it: numbers in order, times rising, a few hosts and users.
const std::string& LogPathWithMillionRows() {
    static vexo::testing::TempFolder folder;
    static const std::string path = [] {
        std::string p = folder.path() + "/vexolog.csv";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::string header(vexo::kLogHeader);
        std::fputs((header + "\r\n").c_str(), f);
        const char* apps[] = {"Excel 12.0", "Word 12.0", "Word 11.0", "InfoPath 12.0", "Makro "};
        const char* users[] = {"buchhaltung", "mueller", "Schmidt", "sekretariat"};
        std::mt19937 random(7);
        vexo::LocalTime t{2008, 1, 1, 8, 0, 0};
        for (int i = 1; i <= kRows; ++i) {
            t.second += static_cast<int>(random() % 50);
            t.minute += t.second / 60, t.second %= 60;
            t.hour += t.minute / 60, t.minute %= 60;
            t.day += t.hour / 24, t.hour %= 24;
            t.month += (t.day - 1) / 28, t.day = (t.day - 1) % 28 + 1;
            t.year += (t.month - 1) / 12, t.month = (t.month - 1) % 12 + 1;
            char number[32];
            std::snprintf(number, sizeof number, "RE-%04d-%02d/%07d", t.year, t.month, i);
            std::string line =
                vexo::FormatLogLine(number, t, apps[random() % 5], users[random() % 4]) + "\r\n";
            std::fputs(line.c_str(), f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

size_t FileSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    size_t size = static_cast<size_t>(std::ftell(f));
    std::fclose(f);
    return size;
}

void ReportMemory(benchmark::State& state, const LogTable& table, size_t file_size) {
    state.counters["rows"] = static_cast<double>(table.RowCount());
    state.counters["file_MB"] = static_cast<double>(file_size) / 1e6;
    state.counters["held_per_file"] = static_cast<double>(table.MemoryBytes()) / file_size;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}

void BM_OpenLogAndFirstPage(benchmark::State& state) {
    const std::string& path = LogPathWithMillionRows();
    size_t file_size = FileSize(path);
    std::optional<LogTable> table;
    for (auto _ : state) {
        table.reset();
        table = LogTable::ReadFile(path);
        for (int c = 0; c < vexo::kLogColumnCount; ++c)
            benchmark::DoNotOptimize(table->Field(table->LongestFieldPosition(c), c));
        for (size_t row = 0; row < kPageRows; ++row)
            for (int c = 0; c < vexo::kLogColumnCount; ++c)
                benchmark::DoNotOptimize(table->Field(row, c));
    }
    ReportMemory(state, *table, file_size);
}
BENCHMARK(BM_OpenLogAndFirstPage)->Unit(benchmark::kMillisecond);

// Each iteration sorts the other way, as a second click on the header does.
void BM_SortLog(benchmark::State& state) {
    const std::string& path = LogPathWithMillionRows();
    auto table = LogTable::ReadFile(path);
    int column = static_cast<int>(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        table->SortBy(column, ascending);
        ascending = !ascending;
        for (size_t row = 0; row < kPageRows; ++row) benchmark::DoNotOptimize(table->Field(row, 0));
    }
    ReportMemory(state, *table, FileSize(path));
}
BENCHMARK(BM_SortLog)->DenseRange(0, 3)->ArgNames({"column"})->Unit(benchmark::kMillisecond);

void BM_TypeAheadSearch(benchmark::State& state) {
    auto table = LogTable::ReadFile(LogPathWithMillionRows());
    table->SortBy(vexo::kColumnUser, false);  // no halving: a full scan at worst
    for (auto _ : state) benchmark::DoNotOptimize(table->FindPrefix(0, "RE-9", 0));
}
BENCHMARK(BM_TypeAheadSearch)->Unit(benchmark::kMillisecond);

// The journal's voided numbers that the viewer reads on opening, from a journal of a million
// entries of which every thousandth voids a number: the whole file is read and only the void
// lines are parsed.
void BM_ReadVoidedNumbersOfAMillionEntries(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    vexo::bench::JournalBytes journal;  // not reserved: peak_rss_MB counts it grown line by line
    const vexo::LocalTime date{2008, 3, 5, 14, 7, 9};
    for (int i = 1; i <= kRows; ++i) {
        vexo::journal::Entry e;
        e.sequence = i;
        e.counter = i % 1000 == 0 ? i - 1 : i;
        e.number = "RE-2008-03/" + std::to_string(e.counter);
        if (i % 1000 == 0) {
            e.kind = vexo::journal::Kind::Voided;
            e.reason = "Fehldruck";
            e.refers_to = i - 1;
        }
        journal.Add(std::move(e), date);
    }
    const std::string& bytes = journal.bytes();
    platform.WriteDataFile("vexojournal.csv", bytes);
    size_t voided = 0;
    for (auto _ : state) voided = vexo::ReadFileVoidedNumbers().size();
    state.counters["voided"] = static_cast<double>(voided);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}
BENCHMARK(BM_ReadVoidedNumbersOfAMillionEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
