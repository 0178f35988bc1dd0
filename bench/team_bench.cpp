// One team issue on loopback beside its floor and the file-based issue, in the same run. Needs
// a server: scripts/team-bench starts one (flushing at each commit) and passes its connection
// string in VEXO_TEAM_CONNECTION.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "counter.h"
#include "in_turns.h"
#include "odbc.h"
#include "support/test_platform.h"
#include "team_store.h"

namespace {

vexo::team::TeamConfig Config() {
    const char* c = std::getenv("VEXO_TEAM_CONNECTION");
    return {c ? c : "", "Bench"};
}

// Each range forms numbers of its own text: numbers are unique across a database's ranges.
void PrepareRange(const std::string& name = "Bench") {
    vexo::team::TeamStore store({Config().connection, name});
    vexo::team::Range start;
    start.format.TextBefore = name + "-";
    store.ranges.Init(name, start);
}

// The floor of a team issue: the bare transaction through the same driver, literal SQL with
// nothing bound or prepared: advance the counter, read it, add one log row, commit.
class Floor {
public:
    Floor() : db_(Config().connection, 5) {
        PrepareRange("BenchFloor");
        db_.SetAutoCommit(false);
    }
    void Issue() {
        db_.Execute(
            "UPDATE vexo_ranges SET next_counter = next_counter + 1 WHERE name = "
            "'BenchFloor'");
        int64_t counter = db_.Query(
                                 "SELECT next_counter FROM vexo_ranges WHERE name = "
                                 "'BenchFloor'",
                                 {}, {vexo::odbc::Column::Integer}, 1)
                              .at(0)[0]
                              .integer -
                          1;
        db_.Execute(
            "INSERT INTO vexo_issue_log (range_name, counter, number, issued_at, application, "
            "user_login, machine, status) VALUES ('BenchFloor', " +
            std::to_string(counter) + ", 'BenchFloor-" + std::to_string(counter) +
            "', CURRENT_TIMESTAMP, 'Makro ', 'bench', 'bench', 'vergeben')");
        db_.Commit();
    }

private:
    vexo::odbc::Connection db_;
};

void BM_TeamFloor(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    Floor floor;
    for (auto _ : state) floor.Issue();
}
BENCHMARK(BM_TeamFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Issue and floor taken in turns, so that both see the same load of the machine and the same
// state of the server's disk; "ratio" is the issue's time over the floor's.
void BM_TeamIssueOverFloor(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareRange();
    vexo::team::TeamStore store(Config());
    Floor floor;
    vexo::bench::InTurns(
        state, "issue",
        [&] { benchmark::DoNotOptimize(store.issue.Draw(Config().range, "Makro ")); }, "floor",
        [&] { floor.Issue(); });
}
BENCHMARK(BM_TeamIssueOverFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

// An issue from a range that restarts yearly beside one from a range without rule, in turns:
// "ratio" is what the rule costs (the period read with the row, the date read once).
void BM_TeamYearlyOverStandard(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareRange();
    PrepareRange("BenchYearly");
    vexo::team::TeamStore standard(Config());
    vexo::team::TeamStore yearly({Config().connection, "BenchYearly"});
    vexo::team::Range rule = yearly.ranges.ReadRange("BenchYearly");
    rule.format.Prefix = vexo::kPrefixYYYY;
    rule.restart = vexo::Restart::Yearly;
    yearly.ranges.SaveRange("BenchYearly", rule, true);
    vexo::bench::InTurns(
        state, "yearly",
        [&] { benchmark::DoNotOptimize(yearly.issue.Draw("BenchYearly", "Makro ")); }, "standard",
        [&] { benchmark::DoNotOptimize(standard.issue.Draw(Config().range, "Makro ")); });
}
BENCHMARK(BM_TeamYearlyOverStandard)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A PC that keeps its connection (vexo draw N).
void BM_TeamIssue(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareRange();
    vexo::team::TeamStore store(Config());
    for (auto _ : state) benchmark::DoNotOptimize(store.issue.Draw(Config().range, "Makro "));
}
BENCHMARK(BM_TeamIssue)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A range whose journal and log hold 1,000,000 entries, put in by the server in one statement
// each (the hashes are not a chain; the issue does not read them).
void PrepareMillion() {
    constexpr int64_t kEntries = 1000000;
    PrepareRange("BenchMillion");
    vexo::odbc::Connection db(Config().connection, 600);
    if (db.Query("SELECT COUNT(*) FROM vexo_journal WHERE range_name = 'BenchMillion'", {},
                 {vexo::odbc::Column::Integer}, 1)
            .at(0)[0]
            .integer >= kEntries)
        return;
    db.Execute(
        "INSERT INTO vexo_journal SELECT 'BenchMillion', g, 'vergeben', 'BenchMillion-' || g, g, "
        "TIMESTAMP '2008-01-01' + g * INTERVAL '37 second', TIMESTAMP '2008-01-01' + g * "
        "INTERVAL '37 second', 'Makro ', 'bench', 'bench', '', 0, md5(g::text) || md5(g::text) "
        "FROM generate_series(1, 1000000) g");
    db.Execute(
        "INSERT INTO vexo_issue_log SELECT 'BenchMillion', g, 'BenchMillion-' || g, TIMESTAMP "
        "'2008-01-01' + g * INTERVAL '37 second', 'Makro ', 'bench', 'bench', 'vergeben' FROM "
        "generate_series(1, 1000000) g");
    db.Execute("UPDATE vexo_ranges SET next_counter = 1000001 WHERE name = 'BenchMillion'");
    db.Execute("VACUUM ANALYZE vexo_journal");  // as autovacuum would
    db.Execute("VACUUM ANALYZE vexo_issue_log");
}

// An issue on a range with 1,000,000 entries beside one on a range that has few, in turns:
// "ratio" shows whether "issued before?" grows with the journal.
void BM_TeamIssueAtMillionOverFew(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareMillion();
    vexo::team::TeamStore million({Config().connection, "BenchMillion"});
    PrepareRange("BenchFew");
    vexo::team::TeamStore few({Config().connection, "BenchFew"});
    vexo::bench::InTurns(
        state, "million", [&] { million.issue.Draw("BenchMillion", "Makro "); }, "few",
        [&] { few.issue.Draw("BenchFew", "Makro "); });
}
BENCHMARK(BM_TeamIssueAtMillionOverFew)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One click of "Einfügen": connect, draw, disconnect.
void BM_TeamIssueWithConnect(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareRange();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            vexo::team::TeamStore(Config()).issue.Draw(Config().range, "Word "));
}
BENCHMARK(BM_TeamIssueWithConnect)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same issue on the local files (lock, settings write with flush, log append).
void BM_FileIssue(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    for (auto _ : state) benchmark::DoNotOptimize(vexo::DrawNumber("Makro "));
}
BENCHMARK(BM_FileIssue)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
