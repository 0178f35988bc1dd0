#pragma once

// A child process's platform whose clock is the time in a file ("yyyy-mm-dd hh:nn:ss"), read
// at every look, so that a test moves several processes across midnight at once.
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "journal_file.h"
#include "platform.h"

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
            std::ifstream in(clock_);
            std::string text;
            std::getline(in, text);
            if (auto t = journal::ParseTime(text)) return *t;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string PolicyValue(PolicyScope, const std::string&) override { return ""; }
    void ShowMessage(const std::string& text, MessageKind) override { std::cerr << text << '\n'; }

private:
    std::string app_data_, clock_;
};

}  // namespace vexo::testing
