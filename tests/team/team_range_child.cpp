// team_range_child APP_DATA RANGE COUNT CLOCK_FILE: draws COUNT numbers from RANGE of the team
// database that APP_DATA's vexo.ini names, one per line on stdout, on the clock in CLOCK_FILE
// (see support/file_clock_platform.h); it begins once the file exists.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "number_source.h"
#include "support/file_clock_platform.h"

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    vexo::testing::FileClockPlatform platform(argv[1], argv[4]);
    vexo::SetPlatform(&platform);
    platform.Now();  // waits for the clock
    try {
        auto source = vexo::OpenNumberSource();
        for (int i = 0; i < std::atoi(argv[3]); ++i) {
            std::cout << source->DrawFrom(argv[2], "Makro ").number << std::endl;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 3;
    }
    return 0;
}
