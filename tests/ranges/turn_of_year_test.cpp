// Several processes drawing from two ranges while their shared clock passes midnight on
// 31 December: each period's numbers run gap-free from the first counter, none repeats.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "files.h"
#include "number_source.h"
#include "support/file_clock_platform.h"
#include "support/process.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

using testing::ChildProcess;
using testing::RangeOf;
using testing::TestPlatform;

// The clock file's side of a test: one that fails when the clock cannot be moved.
void SetClock(const std::string& path, const std::string& time) {
    if (!testing::SetClock(path, time)) FAIL() << "the clock could not be set to " << time;
}

TEST(TurnOfTheYear, ProcessesDrawingAcrossMidnightGetEachNumberOnceFromTheFirstCounter) {
    TestPlatform platform;
    platform.now = {2026, 12, 31, 12, 0, 0};
    auto source = OpenFileNumberSource();
    source->SaveRange(RangeOf("Rechnung", "RE-", kPrefixYYYY, Restart::Yearly), true);
    source->SaveRange(RangeOf("Gutschrift", "GS-", kPrefixYYYY_MM, Restart::Monthly), true);

    const int kPerProcess = 40;
    const char* ranges[] = {"Rechnung", "Gutschrift"};
    std::string clock = platform.app_data + "/clock.txt";
    std::vector<std::unique_ptr<ChildProcess>> children;
    std::vector<std::string> outputs;
    for (int i = 0; i < 6; ++i) {
        outputs.push_back(platform.app_data + "/out" + std::to_string(i) + ".txt");
        children.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{testing::SiblingProgram("range_child"), platform.app_data,
                                     ranges[i % 2], std::to_string(kPerProcess), clock},
            outputs.back()));
        ASSERT_TRUE(children.back()->started());
    }
    SetClock(clock, "2026-12-31 23:59:59");
    // Midnight comes once each child has drawn its first third and waits for it.
    testing::WaitForLines(outputs, 6 * (kPerProcess / 3));
    SetClock(clock, "2027-01-01 00:00:00");
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->Wait(), 0) << testing::LinesOf(outputs[i] + ".err").size();

    // Per number prefix (range and period): the counters drawn.
    std::map<std::string, std::multiset<int>> counters;
    for (const std::string& out : outputs)
        for (const std::string& number : testing::LinesOf(out)) {
            size_t cut = number.size() - 4;
            counters[number.substr(0, cut)].insert(std::stoi(number.substr(cut)));
        }
    std::map<std::string, size_t> expected_periods = {
        {"RE-2026-", 0}, {"RE-2027-", 0}, {"GS-2026-12-", 0}, {"GS-2027-01-", 0}};
    size_t total = 0;
    for (const auto& [prefix, drawn] : counters) {
        ASSERT_TRUE(expected_periods.count(prefix)) << prefix;
        int expected = 1;
        for (int c : drawn) EXPECT_EQ(c, expected++) << prefix;  // gap-free, none twice
        total += drawn.size();
    }
    EXPECT_EQ(total, 6u * kPerProcess);
    EXPECT_EQ(counters["RE-2026-"].size() + counters["RE-2027-"].size(), 3u * kPerProcess);
    for (const auto& [prefix, none] : expected_periods)
        EXPECT_FALSE(counters[prefix].empty()) << prefix << " never drawn";

    journal::CheckReport report = source->Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_TRUE(report.gaps.empty());
    EXPECT_EQ(report.issued, 6 * kPerProcess);
}

}  // namespace
}  // namespace vexo
