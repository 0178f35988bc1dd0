// range_child APP_DATA RANGE COUNT CLOCK_FILE: draws COUNT numbers from RANGE as a macro
// would, one per line on stdout. Its clock is the time in CLOCK_FILE ("yyyy-mm-dd hh:nn:ss"),
// read at every look, so that a test moves several processes across midnight at once; it
// begins once the file exists.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "journal_file.h"
#include "number_source.h"
#include "platform.h"

namespace {

class FileClockPlatform : public vexo::Platform {
public:
    FileClockPlatform(std::string app_data, std::string clock)
        : app_data_(std::move(app_data)), clock_(std::move(clock)) {}
    std::string AppDataFolder() override { return app_data_; }
    std::string LogonUserName() override { return "buchhaltung"; }
    vexo::LocalTime Now() override {
        for (;;) {
            std::ifstream in(clock_);
            std::string text;
            std::getline(in, text);
            if (auto t = vexo::journal::ParseTime(text)) return *t;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void ShowMessage(const std::string& text, vexo::MessageKind) override {
        std::cerr << text << '\n';
    }

private:
    std::string app_data_, clock_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    FileClockPlatform platform(argv[1], argv[4]);
    vexo::SetPlatform(&platform);
    platform.Now();  // waits for the clock
    try {
        auto source = vexo::OpenFileNumberSource();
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
