#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "support/test_platform.h"

namespace vexo::testing {

// Settings with every kind of key, counter at `counter`: numbers read "RE-" and six digits.
std::string ReliabilitySettings(int64_t counter);
// "RE-000017" for 17.
std::string NumberText(int64_t counter);

// What a look at the data folder finds; `faults` lists every broken promise, empty when
// the folder is consistent: vexo.ini parses and holds every key of ReliabilitySettings with
// its value, the counter lies above every logged number, no number is logged twice, and the
// log is its header and whole lines (four fields, CR LF).
struct DataCheck {
    int64_t counter = 0;
    std::set<int64_t> logged;
    size_t log_lines = 0;
    std::string faults;
};
DataCheck CheckDataFolder(const TestPlatform& platform);
// The same of the installed platform's data folder (the real one when none is installed).
DataCheck CheckDataFolder();

// Draws one more number in this process; it must carry the counter and reach the log.
void ExpectNextDrawWorks(const TestPlatform& platform);
void ExpectNextDrawWorks();

}  // namespace vexo::testing
