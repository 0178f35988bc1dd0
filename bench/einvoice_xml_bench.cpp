// Incoming XML read: the 1,000-line invoice Vexo writes, in CII and UBL, parsed into a tree and
// checked against the official schemas; and
// hostile input (a 50 MB text node, 100,000 nested elements) refused, which must take well
// under a second.
#include <benchmark/benchmark.h>

#include "einvoice.h"
#include "schema_check.h"
#include "thousand_lines.h"
#include "xml_document.h"

namespace {

using namespace vexo::einvoice;
using testing::ThousandLineXml;

void BM_ThousandLineXmlParsed(benchmark::State& state) {
    const std::string& xml = ThousandLineXml(state.range(0) ? Syntax::Ubl : Syntax::Cii);
    size_t elements = 0;
    for (auto _ : state) {
        xml::ParseResult result = xml::Parse(xml);
        if (!result.document) state.SkipWithError(result.error.c_str());
        elements = result.document ? result.document->ElementCount() : 0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["xml_bytes"] = static_cast<double>(xml.size());
    state.counters["elements"] = static_cast<double>(elements);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ThousandLineXmlParsed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The check alone, over the tree read once.
void BM_ThousandLineXmlSchemaChecked(benchmark::State& state) {
    const xml::ParseResult read =
        xml::Parse(ThousandLineXml(state.range(0) ? Syntax::Ubl : Syntax::Cii));
    if (!read.document) {
        state.SkipWithError(read.error.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<SchemaFinding> findings = CheckSchema(*read.document);
        if (!findings.empty()) state.SkipWithError(findings.front().text.c_str());
        benchmark::DoNotOptimize(findings);
    }
}
BENCHMARK(BM_ThousandLineXmlSchemaChecked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HostileXmlRefused(benchmark::State& state) {
    std::string bytes;
    if (state.range(0) == 0) {
        bytes = "<r>" + std::string(50u << 20, 'A') + "</r>";
    } else {
        for (int i = 0; i < 100000; ++i) bytes += "<a>";
    }
    for (auto _ : state) {
        xml::ParseResult result = xml::Parse(bytes);
        if (result.document) state.SkipWithError("read");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_HostileXmlRefused)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
