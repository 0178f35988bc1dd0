// range_child APP_DATA RANGE COUNT CLOCK_FILE: draws COUNT numbers from RANGE as a macro
// would, one per line on stdout, on the clock in CLOCK_FILE (see support/file_clock_platform.h).
#include "support/file_clock_platform.h"

int main(int argc, char** argv) {
    return vexo::testing::DrawOnFileClock(argc, argv, &vexo::OpenFileNumberSource);
}
