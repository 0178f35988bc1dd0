// A received e-invoice judged in-process as "vexo eingang" judges it: read, the schema, the
// official rules, § 14 UStG and the verdict. The 1,000-line invoice Vexo writes (CII and UBL),
// and every instance of the official suite in one pass (the time per file is the pass's time
// over the count in "files").
#include <benchmark/benchmark.h>

#include <filesystem>

#include "einvoice.h"
#include "files.h"
#include "receive.h"
#include "support/test_platform.h"
#include "thousand_lines.h"

namespace {

using namespace vexo::einvoice;
using testing::ThousandLineXml;

void BM_ThousandLineInvoiceJudged(benchmark::State& state) {
    const std::string& xml = ThousandLineXml(state.range(0) ? Syntax::Ubl : Syntax::Cii);
    for (auto _ : state) {
        vexo::receive::Received r = vexo::receive::Judge(xml);
        if (r.invoice.All("BG-25").size() != 1000) state.SkipWithError("not 1,000 lines read");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ThousandLineInvoiceJudged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OfficialSuiteJudged(benchmark::State& state) {
    std::vector<std::string> suite;
    for (const auto& f : std::filesystem::recursive_directory_iterator(
             std::string(VEXO_EINVOICE_DIR) + "/testsuite"))
        if (f.path().extension() == ".xml")
            suite.push_back(vexo::files::ReadAll(f.path().string()).value_or(""));
    int rejected = 0;
    for (auto _ : state) {
        rejected = 0;
        for (const std::string& xml : suite)
            if (!vexo::receive::Judge(xml).Accepted()) ++rejected;
    }
    state.counters["files"] = static_cast<double>(suite.size());
    if (rejected > 0) state.SkipWithError("an official instance was not accepted");
}
BENCHMARK(BM_OfficialSuiteJudged)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vexo::testing::TestPlatform platform;  // the seam, for reading the suite's files
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
