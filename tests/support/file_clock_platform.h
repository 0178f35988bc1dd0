#pragma once

// Turns of the year and of the month with several processes: a child process's platform whose
// clock is the time in a file ("yyyy-mm-dd hh:nn:ss"), read at every look, so that a test moves
// the processes across midnight at once; the children's draw loop; and the test's side.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "journal_file.h"
#include "number_source.h"
#include "platform.h"
#include "ranges.h"
#include "support/process.h"

namespace vexo::testing {

class FileClockPlatform : public Platform {
public:
    FileClockPlatform(std::string app_data, std::string clock)
        : app_data_(std::move(app_data)), clock_(std::move(clock)) {}
    std::string AppDataFolder() override { return app_data_; }
    std::string LogonUserName() override { return "buchhaltung"; }
    // Waits while the file is missing or holds no time.
    LocalTime Now() override {
        for (;;) {
            if (auto t = journal::ParseTime(ClockText())) return *t;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string ClockText() const {
        std::ifstream in(clock_);
        std::string text;
        std::getline(in, text);
        return text;
    }
    // Waits until the test has moved the clock on from `time`.
    void WaitForClockOtherThan(const std::string& time) const {
        for (std::string now = ClockText(); now == time || now.empty(); now = ClockText())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string PolicyValue(PolicyScope, const std::string&) override { return ""; }
    void ShowMessage(const std::string& text, MessageKind) override { std::cerr << text << '\n'; }

private:
    std::string app_data_, clock_;
};

// A child's main: "APP_DATA RANGE COUNT CLOCK_FILE" draws COUNT numbers from RANGE of the
// number source `open` gives, one per line on stdout, on the clock in CLOCK_FILE; it begins
// once the file exists. After a third it waits for the test to move the clock, so that every
// child draws on both sides of the turn however the scheduler favours the others.
inline int DrawOnFileClock(int argc, char** argv, std::unique_ptr<NumberSource> (*open)()) {
    if (argc != 5) return 2;
    FileClockPlatform platform(argv[1], argv[4]);
    SetPlatform(&platform);
    platform.Now();  // waits for the clock
    const std::string start = platform.ClockText();
    try {
        auto source = open();
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            if (i == count / 3) platform.WaitForClockOtherThan(start);
            std::cout << source->DrawFrom(argv[2], "Makro ").number << std::endl;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 3;
    }
    return 0;
}

// The test's side: replaces the clock file whole, so readers see the old or the new time.
// Windows refuses the swap while a reader has the file open: tried again.
inline bool SetClock(const std::string& path, const std::string& time) {
    for (int attempt = 0; attempt < 5000; ++attempt) {
        if (files::ReplaceAtomically(path, time + "\n")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Waits until the children's outputs hold `count` lines together, or two minutes have passed.
inline void WaitForLines(const std::vector<std::string>& outputs, size_t count) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (size_t drawn = 0; drawn < count && std::chrono::steady_clock::now() < give_up;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        drawn = 0;
        for (const std::string& out : outputs) drawn += LinesOf(out).size();
    }
}

// A range "<before><date part>-<dddd>" with the rule given.
inline Range RangeOf(const std::string& name, const std::string& before, int32_t prefix,
                     Restart restart) {
    Range r;
    r.name = name;
    r.format.TextBefore = before;
    r.format.Prefix = prefix;
    r.format.Sep = kSepDash;
    r.format.TextAfter = "-";
    r.format.Width = 4;
    r.restart = restart;
    return r;
}

}  // namespace vexo::testing
