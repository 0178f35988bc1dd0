// An issue that dies, or fails, after each of its steps leaves data from which the next issue
// goes on: vexo.ini whole, the counter above every logged number, no number twice, whole lines.
#include <gtest/gtest.h>

#include <cstdio>

#include "counter.h"
#include "data_check.h"
#include "error.h"
#include "support/process.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vexo::testing {
namespace {

constexpr int kDied = 86;  // issue_child's exit code at its step

struct StepCase {
    const char* name;
    IssueStep step;
    int counter_moves;  // by how much the counter has moved afterwards
    int lines_added;
};

const StepCase kSteps[] = {
    {"Composed", IssueStep::Composed, 0, 0},
    {"SettingsTempWritten", IssueStep::SettingsTempWritten, 0, 0},
    // Dead between the swap and the log: the number is used up, never logged, never reused.
    {"SettingsSwapped", IssueStep::SettingsSwapped, 1, 0},
    {"LogWritten", IssueStep::LogWritten, 1, 1},
};

// A real process that draws one number and dies when its issue reaches `step`.
int DrawAndDieAt(TestPlatform& platform, IssueStep step) {
#ifdef _WIN32
    return Run({SiblingProgram("issue_child"), platform.app_data,
                std::to_string(static_cast<int>(step))})
        .exit_code;
#else
    pid_t pid = fork();
    if (pid == 0) {
        platform.at_step = [step](IssueStep reached) {
            if (reached == step) _exit(kDied);
        };
        try {
            DrawNumber("Makro ");
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

class FaultPointTest : public ::testing::TestWithParam<StepCase> {
protected:
    TestPlatform platform;
    void SetUp() override { platform.WriteDataFile("vexo.ini", ReliabilitySettings(17)); }
};

TEST_P(FaultPointTest, DeathAtTheStepLeavesConsistentData) {
    const StepCase& c = GetParam();
    for (bool first_issue : {true, false}) {
        SCOPED_TRACE(first_issue ? "first issue, no log yet" : "log with two lines");
        platform.WriteDataFile("vexo.ini", ReliabilitySettings(17));
        for (const char* name : {"vexolog.csv", "vexojournal.csv", "vexojournal.idx"})
            std::remove((platform.DataFolder() + name).c_str());
        if (!first_issue) {
            DrawNumber("Makro ");
            DrawNumber("Makro ");
        }
        DataCheck before = CheckDataFolder(platform);
        ASSERT_EQ(DrawAndDieAt(platform, c.step), kDied);
        DataCheck after = CheckDataFolder(platform);
        EXPECT_EQ(after.faults, "");
        EXPECT_EQ(after.counter, before.counter + c.counter_moves);
        EXPECT_EQ(after.log_lines, before.log_lines + c.lines_added);
        ExpectNextDrawWorks(platform);
    }
}

TEST_P(FaultPointTest, FailureAtTheStepUndoesTheIssue) {
    const StepCase& c = GetParam();
    DrawNumber("Makro ");
    std::string log = platform.ReadDataFile("vexolog.csv");
    DataCheck before = CheckDataFolder(platform);
    platform.at_step = [&c](IssueStep reached) {
        if (reached == c.step) throw Error("Eingeschleuster Fehler");
    };
    EXPECT_THROW(DrawNumber("Makro "), Error);
    platform.at_step = nullptr;
    DataCheck after = CheckDataFolder(platform);
    EXPECT_EQ(after.faults, "");
    if (c.step == IssueStep::LogWritten) {
        // Everything was done; only the report afterwards failed.
        EXPECT_EQ(after.counter, before.counter + 1);
        EXPECT_EQ(after.log_lines, before.log_lines + 1);
    } else {
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ReliabilitySettings(18));
        EXPECT_EQ(platform.ReadDataFile("vexolog.csv"), log);
    }
    ExpectNextDrawWorks(platform);
}

INSTANTIATE_TEST_SUITE_P(Steps, FaultPointTest, ::testing::ValuesIn(kSteps),
                         [](const auto& step) { return std::string(step.param.name); });

}  // namespace
}  // namespace vexo::testing
