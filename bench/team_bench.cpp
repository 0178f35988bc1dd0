// One team issue on loopback beside the file-based issue, in the same run. Needs a server:
// scripts/team-bench starts one and passes its connection string in VEXO_TEAM_CONNECTION.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "counter.h"
#include "support/test_platform.h"
#include "team_store.h"

namespace {

vexo::team::TeamConfig Config() {
    const char* c = std::getenv("VEXO_TEAM_CONNECTION");
    return {c ? c : "", "Bench"};
}

void PrepareRange() {
    vexo::team::TeamStore store(Config());
    vexo::team::Range start;
    start.format.TextBefore = "RE-";
    store.Init(start);
}

// A PC that keeps its connection (vexo draw N).
void BM_TeamIssue(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareRange();
    vexo::team::TeamStore store(Config());
    for (auto _ : state) benchmark::DoNotOptimize(store.Draw("Makro "));
}
BENCHMARK(BM_TeamIssue)->Unit(benchmark::kMicrosecond);

// One click of "Einfügen": connect, draw, disconnect.
void BM_TeamIssueWithConnect(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    PrepareRange();
    for (auto _ : state) benchmark::DoNotOptimize(vexo::team::TeamStore(Config()).Draw("Word "));
}
BENCHMARK(BM_TeamIssueWithConnect)->Unit(benchmark::kMicrosecond);

// The same issue on the local files (lock, settings write with flush, log append).
void BM_FileIssue(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    for (auto _ : state) benchmark::DoNotOptimize(vexo::DrawNumber("Makro "));
}
BENCHMARK(BM_FileIssue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
