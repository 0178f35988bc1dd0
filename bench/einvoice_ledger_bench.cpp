// "vexo erechnung" beside a plain issue: the e-invoice's whole path (input read and checked,
// number drawn, XML composed, written, archived and recorded) for a 10-line invoice, timed in
// turns with "vexo draw" in the same data folder; the ratio is the figure (target: at most 2.0).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "command_line.h"
#include "in_turns.h"
#include "number_source.h"
#include "support/test_platform.h"

namespace {

std::string TenLines() {
    std::string lines;
    for (int i = 1; i <= 10; ++i)
        lines += std::string(i > 1 ? ",\n" : "") + R"({"BT-153": "Leistung )" + std::to_string(i) +
                 R"(", "BT-129": ")" + std::to_string(i) +
                 R"(", "BT-130": "C62", "BT-146": "12.34", "BT-151": "S", "BT-152": ")" +
                 (i % 2 ? "19" : "7") + "\"}";
    return R"({"BT-10": "04011000-12345-34", "BT-72": "2027-01-10",
  "BG-7": {"BT-44": "Käufer AG", "BT-49": "einkauf@kaeufer.de",
           "BG-8": {"BT-50": "Nebenstraße 2", "BT-53": "20095", "BT-52": "Hamburg", "BT-55": "DE"}},
  "BG-25": [)" +
           lines + "]}";
}

void BM_EInvoiceBesideIssue(benchmark::State& state) {
    vexo::testing::TestPlatform platform;
    vexo::testing::TempFolder work;
    const std::string input = work.path() + "/rechnung.json";
    std::ofstream(input, std::ios::binary) << TenLines();
    auto source = vexo::OpenFileNumberSource();
    source->SaveSellerTerms({{"BT-27", "Muster Beratung GmbH"},
                             {"BT-31", "DE123456789"},
                             {"BT-34", "rechnung@muster.de"},
                             {"BT-35", "Hauptstraße 1"},
                             {"BT-37", "Berlin"},
                             {"BT-38", "10115"},
                             {"BT-40", "DE"},
                             {"BT-41", "Max Muster"},
                             {"BT-42", "+49 30 123456"},
                             {"BT-43", "max@muster.de"},
                             {"BT-81", "58"},
                             {"BT-84", "DE02120300000000202051"}});
    const std::vector<std::string> args = {"erechnung", input, "--ordner", work.path()};
    std::ostringstream printed;  // the paths it prints
    std::streambuf* out = std::cout.rdbuf(printed.rdbuf());
    if (vexo::tool::RunCommandLine(args) != 0) state.SkipWithError("erechnung failed");
    source->DrawFrom(vexo::kStandardRange, "Makro ");
    vexo::bench::InTurns(
        state, "erechnung",
        [&] {
            if (vexo::tool::RunCommandLine(args) != 0) state.SkipWithError("erechnung failed");
            printed.str("");
        },
        "issue",
        [&] { benchmark::DoNotOptimize(source->DrawFrom(vexo::kStandardRange, "Makro ")); });
    std::cout.rdbuf(out);
}
BENCHMARK(BM_EInvoiceBesideIssue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
