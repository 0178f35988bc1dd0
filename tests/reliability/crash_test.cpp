// Issuing processes killed outright at random moments while others draw beside them: the data
// they leave is consistent, every number a process reported is logged, and drawing goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "data_check.h"
#include "killable_process.h"
#include "support/process.h"

namespace vexo::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 200;
constexpr int kAtOnce = 4;
constexpr auto kBudget = std::chrono::seconds(50);

struct Drawer {
    std::unique_ptr<KillableProcess> process;
    std::string output;
    Clock::time_point started;
    std::optional<Clock::time_point> kill_at;  // set once it has drawn its first number
};

// Whole lines of a drawer's output: the numbers it was told are issued.
std::vector<int64_t> ReportedNumbers(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int64_t> numbers;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("RE-", 0) == 0) numbers.push_back(std::stoll(line.substr(3)));
    }
    return numbers;
}

TEST(Crash, KillsDuringConcurrentDrawsLoseNothingReported) {
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini", ReliabilitySettings(1));
    TempFolder outputs;
    const std::string vexo = SiblingProgram("vexo");
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 15000);
    SCOPED_TRACE("seed " + std::to_string(seed));

    std::vector<Drawer> drawers(kAtOnce);
    std::vector<std::string> all_outputs;
    int kills = 0, spawned = 0;
    auto begin = Clock::now();
    while (kills < kKills && Clock::now() - begin < kBudget) {
        for (Drawer& d : drawers) {
            auto now = Clock::now();
            if (!d.process) {
                d.output = outputs.path() + "/draw" + std::to_string(spawned++) + ".txt";
                all_outputs.push_back(d.output);
                d.process = std::make_unique<KillableProcess>(
                    std::vector<std::string>{vexo, "--app-data", platform.app_data, "draw",
                                             "1000000"},
                    d.output);
                ASSERT_TRUE(d.process->started());
                d.started = now;
                d.kill_at.reset();
            } else if (!d.kill_at) {
                std::error_code ec;
                if (fs::file_size(fs::u8path(d.output), ec) > 0 && !ec)
                    d.kill_at = now + std::chrono::microseconds(delay_us(random));
                ASSERT_LT(now - d.started, std::chrono::seconds(20)) << "a drawer never drew";
            } else if (now >= *d.kill_at) {
                kills += d.process->Kill();
                d.process->Wait();
                d.process.reset();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (Drawer& d : drawers) d.process.reset();  // killed, not counted
    double seconds = std::chrono::duration<double>(Clock::now() - begin).count();

    DataCheck check = CheckDataFolder(platform);
    std::cout << "[ CRASH    ] " << kills << " kills of " << spawned << " drawers in " << seconds
              << " s; counter " << check.counter << ", " << check.log_lines << " lines logged\n";
    EXPECT_GE(kills, kKills);
    EXPECT_EQ(check.faults, "");
    size_t reported = 0;
    for (const auto& output : all_outputs) {
        for (int64_t n : ReportedNumbers(output)) {
            ++reported;
            EXPECT_EQ(check.logged.count(n), 1u) << NumberText(n) << " was reported, not logged";
        }
    }
    EXPECT_GT(reported, 0u);
    ExpectNextDrawWorks(platform);
}

}  // namespace
}  // namespace vexo::testing
