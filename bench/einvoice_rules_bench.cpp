// The official rules evaluated natively: the 86 instances of the official suite checked in one
// process (the official validator needs about 2 s to start and 0.1 s a file for the same), and a
// 1,000-line invoice of Vexo's own read and checked (target < 20 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "einvoice.h"
#include "rules.h"
#include "thousand_lines.h"
#include "xml_document.h"

namespace {

using namespace vexo::einvoice;
namespace fs = std::filesystem;

const std::vector<std::string>& Suite() {
    static const std::vector<std::string> texts = [] {
        std::vector<fs::path> files;
        const fs::path suite = fs::path(VEXO_EINVOICE_DIR) / "testsuite";
        if (fs::exists(suite))
            for (const auto& entry : fs::recursive_directory_iterator(suite))
                if (entry.path().extension() == ".xml") files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> out;
        for (const fs::path& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back(text.str());
        }
        return out;
    }();
    return texts;
}

void BM_OfficialSuiteChecked(benchmark::State& state) {
    if (Suite().empty()) {
        state.SkipWithError("no official suite beside the checkout");
        return;
    }
    size_t errors = 0;
    for (auto _ : state) {
        errors = 0;
        for (const std::string& text : Suite()) {
            auto parsed = xml::Parse(text);
            for (const Finding& f : CheckRules(*parsed.document, true))
                errors += f.severity == Severity::kError;
        }
    }
    if (errors) state.SkipWithError("an official instance has errors");
    state.counters["files"] = static_cast<double>(Suite().size());
}
BENCHMARK(BM_OfficialSuiteChecked)->Unit(benchmark::kMillisecond);

void BM_ThousandLineInvoiceChecked(benchmark::State& state) {
    const std::string& xml = testing::ThousandLineXml(state.range(0) ? Syntax::Ubl : Syntax::Cii);
    size_t errors = 0;
    for (auto _ : state) {
        auto parsed = xml::Parse(xml);
        auto findings = CheckRules(*parsed.document, true);
        errors = static_cast<size_t>(
            std::count_if(findings.begin(), findings.end(),
                          [](const Finding& f) { return f.severity == Severity::kError; }));
    }
    if (errors) state.SkipWithError("Vexo's 1,000-line invoice breaks an official rule");
    state.counters["xml_bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_ThousandLineInvoiceChecked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What issuing adds for the rules: a 10-line XRechnung judged before it is bound (RulesRefusal),
// the share of "vexo erechnung" beside a plain issue (einvoice_ledger_bench) that is the rules'.
void BM_TenLineInvoiceRefusal(benchmark::State& state) {
    nlohmann::json invoice = nlohmann::json::parse(testing::ThousandLineJson());
    invoice["BG-25"].erase(invoice["BG-25"].begin() + 10, invoice["BG-25"].end());
    Prepared p =
        Prepare(invoice.dump(), {}, Profile::XRechnung, state.range(0) ? Syntax::Ubl : Syntax::Cii);
    const std::string xml = p.Xml("RE-2025-0042", "2025-03-01");
    for (auto _ : state) {
        std::string refusal = RulesRefusal(xml, true);
        if (!refusal.empty()) state.SkipWithError(refusal.c_str());
        benchmark::DoNotOptimize(refusal);
    }
}
BENCHMARK(BM_TenLineInvoiceRefusal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
