// Incoming XML read: the 1,000-line invoice Vexo writes, in CII and UBL, parsed into a tree and
// checked against the official schemas; and
// hostile input (a 50 MB text node, 100,000 nested elements) refused, which must take well
// under a second.
#include <benchmark/benchmark.h>

#include "einvoice.h"
#include "matrix.h"
#include "schema_check.h"
#include "xml_document.h"

namespace {

using namespace vexo::einvoice;

const std::string& ThousandLineXml(Syntax syntax) {
    static const auto make = [](Syntax s) {
        for (const auto& c : testing::Matrix()) {
            if (c.name == "thousand-lines")
                return Prepare(c.json, {}, Profile::XRechnung, s).Xml("RE-2025-0042", "2025-03-01");
        }
        return std::string();
    };
    static const std::string cii = make(Syntax::Cii), ubl = make(Syntax::Ubl);
    return syntax == Syntax::Ubl ? ubl : cii;
}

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

void BM_ThousandLineXmlSchemaChecked(benchmark::State& state) {
    const std::string& xml = ThousandLineXml(state.range(0) ? Syntax::Ubl : Syntax::Cii);
    for (auto _ : state) {
        xml::ParseResult result = xml::Parse(xml);
        if (!result.document) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        std::vector<SchemaFinding> findings = CheckSchema(*result.document);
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
