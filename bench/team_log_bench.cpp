// The team log viewer at 1,000,000 rows: opening (count and first page), a page read on by
// key, a jump by OFFSET, and a sort by each column. Needs a server: start one with
// tests/team/pg-cluster and pass its connection string in VEXO_TEAM_CONNECTION.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "odbc.h"
#include "support/test_platform.h"
#include "team_log_rows.h"
#include "team_store.h"

namespace {

using vexo::team::TeamConfig;
using vexo::team::TeamLogRows;

constexpr int64_t kRows = 1000000;

TeamConfig Config() {
    const char* c = std::getenv("VEXO_TEAM_CONNECTION");
    return {c ? c : "", "Million"};
}

// A range with a million log rows, put in by the server in one statement.
void PrepareLog() {
    static bool done = false;
    if (done) return;
    vexo::team::TeamStore store(Config());
    vexo::team::Range start;
    start.format.TextBefore = "RE-";
    store.ranges.Init(Config().range, start);
    if (store.log.LogSize(Config().range) != kRows || std::getenv("VEXO_BENCH_REFILL")) {
        vexo::odbc::Connection db(Config().connection, 600);
        db.Execute("DELETE FROM vexo_issue_log WHERE range_name = 'Million'");
        db.Execute(
            "INSERT INTO vexo_issue_log SELECT 'Million', g, 'RE-' || lpad(g::text, 7, '0'), "
            "TIMESTAMP '2008-01-01' + g * INTERVAL '37 second', (ARRAY['Word 11.0', 'Excel "
            "12.0', 'Makro ', 'InfoPath 12.0'])[g % 4 + 1], 'benutzer' || (g % 97), 'PC-' || "
            "(g::bigint * 7919 % 613), CASE WHEN g % 1000 = 0 THEN 'nicht eingefügt' ELSE "
            "'vergeben' END "
            "FROM generate_series(1, 1000000) g");
        db.Execute("UPDATE vexo_ranges SET next_counter = 1000001 WHERE name = 'Million'");
        db.Execute("VACUUM ANALYZE vexo_issue_log");  // as autovacuum would
    }
    done = true;
}

// Opening the viewer: connect, count, the first page and the column widths.
void BM_TeamLogOpen(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareLog();
    for (auto _ : state) {
        TeamLogRows rows(Config());
        benchmark::DoNotOptimize(rows.WidestCell(0));
        benchmark::DoNotOptimize(rows.Cell(0, 0));
    }
}
BENCHMARK(BM_TeamLogOpen)->Unit(benchmark::kMillisecond);

// A click on a column header: the count again, the current row's new position, the first
// page in the new order. Argument: the column; descending orders as fast.
void BM_TeamLogSort(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareLog();
    TeamLogRows rows(Config());
    const int column = static_cast<int>(state.range(0));
    size_t position = 123456;
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        position = rows.SortBy(column, ascending, position);
        benchmark::DoNotOptimize(rows.Cell(0, column));
    }
    state.SetLabel(rows.Captions()[static_cast<size_t>(column)]);
}
BENCHMARK(BM_TeamLogSort)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Scrolling on: the page after one already read, by key, in the machine order.
void BM_TeamLogNextPageByKey(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareLog();
    vexo::team::TeamStore store(Config());
    vexo::team::LogOrder order{vexo::team::LogSort::Machine, true};
    auto page = store.log.ReadLogPage(Config().range, order, 500000, 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            store.log.ReadLogPageAfter(Config().range, order, page.back(), 100));
}
BENCHMARK(BM_TeamLogNextPageByKey)->Unit(benchmark::kMillisecond);

// Dragging the scroll box: a page at a position, by OFFSET. Argument: the position.
void BM_TeamLogJumpByOffset(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareLog();
    vexo::team::TeamStore store(Config());
    vexo::team::LogOrder order{vexo::team::LogSort::Machine, true};
    for (auto _ : state)
        benchmark::DoNotOptimize(store.log.ReadLogPage(Config().range, order, state.range(0), 100));
}
BENCHMARK(BM_TeamLogJumpByOffset)->Arg(0)->Arg(500000)->Arg(999900)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
