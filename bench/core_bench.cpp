// What one issue costs: composing alone, the whole issue with lock, settings, journal entry
// and log line on the real file system (with an empty journal and with 1,000,000 entries),
// an issue from a range that restarts beside one from "Standard", the flushed log line alone,
// the check of a 1,000,000-entry journal, and beside them the
// floor that any durable write on this disk costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "counter.h"
#include "data_lock.h"
#include "durable_write.h"
#include "file_journal.h"
#include "files.h"
#include "in_turns.h"
#include "issue_log.h"
#include "journal_bytes.h"
#include "journal_check.h"
#include "journal_file.h"
#include "number_format.h"
#include "number_source.h"
#include "ranges.h"
#include "support/test_platform.h"

namespace {

void BM_ComposeNumber(benchmark::State& state) {
    vexo::NumberFormat f{"RE-", vexo::kPrefixYYYY_MM, vexo::kSepDash, "/", 4, false};
    const vexo::LocalTime date{2008, 3, 5, 14, 7, 9};
    int64_t counter = 17;
    for (auto _ : state) benchmark::DoNotOptimize(vexo::ComposeNumber(f, counter++, date));
}
BENCHMARK(BM_ComposeNumber);

void BM_DrawNumber(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    platform.WriteDataFile("vexo.ini",
                           "[Optionen]\r\nTextBefore=\"RE-\"\r\nPrefix=3\r\nSep=2\r\n"
                           "TextAfter=\"/\"\r\nPadding=3\r\n[Zaehler]\r\nCounter=1\r\n");
    for (auto _ : state) benchmark::DoNotOptimize(vexo::DrawNumber("Makro "));
}
BENCHMARK(BM_DrawNumber)->Unit(benchmark::kMicrosecond)->UseRealTime();

constexpr int64_t kMillion = 1000000;
const char kBenchSettings[] =
    "[Optionen]\r\nTextBefore=\"RE-\"\r\nPrefix=3\r\nSep=2\r\nTextAfter=\"/\"\r\nPadding=6\r\n";

// A journal of `count` issued numbers RE-2008-03/0000001 on, as issues write it.
// A journal of `count` issues and, with `log`, the vexolog.csv lines that go with them.
std::string JournalOf(int64_t count, std::string* log = nullptr) {
    vexo::NumberFormat f{"RE-", vexo::kPrefixYYYY_MM, vexo::kSepDash, "/", 7, false};
    const vexo::LocalTime date{2008, 3, 5, 14, 7, 9};
    vexo::bench::JournalBytes journal(static_cast<size_t>(count));
    if (log) *log = std::string(vexo::kLogHeader) + "\r\n";
    for (int64_t i = 1; i <= count; ++i) {
        vexo::journal::Entry e;
        e.sequence = i;
        e.number = vexo::ComposeNumber(f, i, date);
        e.counter = i;
        const vexo::journal::Entry& written = journal.Add(std::move(e), date);
        if (log) *log += vexo::ToAnsi(vexo::journal::LogLineOf(written)) + "\r\n";
    }
    return journal.bytes();
}

// 300 bytes into a temporary file, flushed, renamed over the target, folder flushed.

// An issue and the durable-write floor in turns, so that both see the same load of a shared
// machine: their ratio is the figure (the issue's target: at most 1.35).
void BM_IssueBesideTheFloor(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    platform.WriteDataFile("vexo.ini", std::string(kBenchSettings) + "[Zaehler]\r\nCounter=1\r\n");
    vexo::testing::TempFolder floor;
    vexo::bench::InTurns(
        state, "issue", [] { benchmark::DoNotOptimize(vexo::DrawNumber("Makro ")); }, "floor",
        [&] {
            if (!vexo::bench::DurableWrite(floor.path(), "floor", std::string(300, 'x')))
                state.SkipWithError("durable write failed");
        });
}
BENCHMARK(BM_IssueBesideTheFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Issues in turns into a journal of 1,000,000 entries and into one that starts empty: the
// ratio is the figure (target: at most 1.05).
void BM_IssueAtAMillionBesideEmpty(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    vexo::testing::TempFolder empty;
    const std::string full = platform.app_data;
    platform.WriteDataFile("vexojournal.csv", JournalOf(kMillion));
    platform.WriteDataFile("vexo.ini", std::string(kBenchSettings) + "[Zaehler]\r\nCounter=" +
                                           std::to_string(kMillion + 1) + "\r\n");
    vexo::DrawNumber("Makro ");  // builds the index
    platform.app_data = empty.path();
    platform.WriteDataFile("vexo.ini", std::string(kBenchSettings) + "[Zaehler]\r\nCounter=1\r\n");
    sync();
    vexo::bench::InTurns(
        state, "million",
        [&] {
            platform.app_data = full;
            benchmark::DoNotOptimize(vexo::DrawNumber("Makro "));
        },
        "empty",
        [&] {
            platform.app_data = empty.path();
            benchmark::DoNotOptimize(vexo::DrawNumber("Makro "));
        });
    platform.app_data = full;
}
BENCHMARK(BM_IssueAtAMillionBesideEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

// Issues in turns from a range that restarts yearly and from "Standard", in one data folder
// with the same format: the ratio is the figure (target: at most 1.05).
void BM_RangeIssueBesideStandard(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    platform.WriteDataFile("vexo.ini", std::string(kBenchSettings) + "[Zaehler]\r\nCounter=1\r\n");
    auto source = vexo::OpenFileNumberSource();
    vexo::Range yearly = source->ReadRanges()[0];
    yearly.name = "Rechnung";
    yearly.format.TextBefore = "RG-";
    yearly.restart = vexo::Restart::Yearly;
    source->SaveRange(yearly, true);
    source->DrawFrom("Rechnung", "Makro ");
    source->DrawFrom(vexo::kStandardRange, "Makro ");
    vexo::bench::InTurns(
        state, "range", [&] { benchmark::DoNotOptimize(source->DrawFrom("Rechnung", "Makro ")); },
        "standard",
        [&] { benchmark::DoNotOptimize(source->DrawFrom(vexo::kStandardRange, "Makro ")); });
}
BENCHMARK(BM_RangeIssueBesideStandard)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same issue with 1,000,000 entries in the journal (its index built before timing).
void BM_DrawNumberAtAMillion(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    platform.WriteDataFile("vexojournal.csv", JournalOf(kMillion));
    platform.WriteDataFile("vexo.ini", std::string(kBenchSettings) + "[Zaehler]\r\nCounter=" +
                                           std::to_string(kMillion + 1) + "\r\n");
    vexo::DrawNumber("Makro ");  // builds the index
    sync();                      // the million lines on the disk, not in its write-back
    for (auto _ : state) benchmark::DoNotOptimize(vexo::DrawNumber("Makro "));
}
BENCHMARK(BM_DrawNumberAtAMillion)->Unit(benchmark::kMicrosecond)->UseRealTime();

// "vexo check" of a 1,000,000-entry journal: read, verify every hash, duplicates, gaps.
// What "vexo check" does: the whole journal read and verified, and vexolog.csv compared.
void BM_CheckAMillion(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    std::string log;
    platform.WriteDataFile("vexojournal.csv", JournalOf(kMillion, &log));
    platform.WriteDataFile("vexolog.csv", log);
    sync();
    for (auto _ : state) {
        vexo::journal::CheckReport r = vexo::journal::CheckFileJournal();
        if (r.entries != kMillion || !r.Passed() || !r.log_differences.empty())
            state.SkipWithError("check failed");
    }
}
BENCHMARK(BM_CheckAMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The log's share of an issue: open the existing log, one line written and flushed, close.
void BM_LogLineFlushed(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    vexo::DataLock lock;
    const std::string line = vexo::IssueLogBytes("RE-2008-03/0017", "Makro ", platform.now);
    for (auto _ : state) {
        vexo::files::AppendFile log;
        vexo::OpenIssueLog(log);
        if (!log.Write(line)) state.SkipWithError("log write failed");
    }
}
BENCHMARK(BM_LogLineFlushed)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor of any durable write here: 300 bytes into a temporary file, flushed, renamed
// over the target, folder flushed.
void BM_DurableWriteFloor(benchmark::State& state) {
    vexo::testing::TempFolder folder;
    const std::string temp = folder.path() + "/floor.tmp", target = folder.path() + "/floor";
    const std::string bytes(300, 'x');
    for (auto _ : state) {
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == 300 && fsync(fd) == 0;
        if (fd >= 0) close(fd);
        ok = ok && rename(temp.c_str(), target.c_str()) == 0;
        int dir = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && dir >= 0 && fsync(dir) == 0;
        if (dir >= 0) close(dir);
        if (!ok) state.SkipWithError("durable write failed");
    }
}
BENCHMARK(BM_DurableWriteFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
