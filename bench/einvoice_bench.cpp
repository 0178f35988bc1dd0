// A 1,000-line e-invoice composed: FILE.json read, computed, checked and written as XML
// (target < 20 ms), and the XML alone (no slower than before the writers walked the bindings,
// about 5 ms); and received: the XML read into the terms and checked (target < 10 ms).
#include <benchmark/benchmark.h>

#include "einvoice.h"
#include "incoming.h"
#include "thousand_lines.h"

namespace {

using namespace vexo::einvoice;

void BM_ThousandLineInvoiceComposed(benchmark::State& state) {
    auto syntax = state.range(0) ? Syntax::Ubl : Syntax::Cii;
    size_t bytes = 0;
    for (auto _ : state) {
        Prepared p = Prepare(testing::ThousandLineJson(), {}, Profile::XRechnung, syntax);
        std::string xml = p.Xml("RE-2025-0042", "2025-03-01");
        if (xml.empty()) state.SkipWithError("refused");
        bytes = xml.size();
        benchmark::DoNotOptimize(xml);
    }
    state.counters["xml_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ThousandLineInvoiceComposed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ThousandLineXmlWritten(benchmark::State& state) {
    Prepared p = Prepare(testing::ThousandLineJson(), {}, Profile::XRechnung, Syntax::Cii);
    for (auto _ : state) benchmark::DoNotOptimize(p.Xml("RE-2025-0042", "2025-03-01"));
}
BENCHMARK(BM_ThousandLineXmlWritten)->Unit(benchmark::kMillisecond);

void BM_ThousandLineXmlReadAndChecked(benchmark::State& state) {
    auto syntax = state.range(0) ? Syntax::Ubl : Syntax::Cii;
    Prepared p = Prepare(testing::ThousandLineJson(), {}, Profile::XRechnung, syntax);
    const std::string xml = p.Xml("RE-2025-0042", "2025-03-01");
    for (auto _ : state) {
        IncomingInvoice in = ReadInvoiceXml(xml);
        std::vector<Problem> problems = CheckIncoming(in, Profile::XRechnung);
        if (!in.Ok() || !problems.empty()) state.SkipWithError("not read or not checked clean");
        benchmark::DoNotOptimize(problems);
    }
    state.counters["xml_bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_ThousandLineXmlReadAndChecked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
