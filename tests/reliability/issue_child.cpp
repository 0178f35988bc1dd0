// issue_child APP_DATA STEP: draws one number as a macro would and ends its own process
// outright when the issue reaches STEP (an IssueStep), as a crash there would.
#include <cstdlib>
#include <memory>
#include <string>

#include "counter.h"
#include "platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kDied = 86;

class DyingPlatform : public vexo::Platform {
public:
    DyingPlatform(std::string app_data, int step) : app_data_(std::move(app_data)), step_(step) {}
    std::string AppDataFolder() override { return app_data_; }
    std::string LogonUserName() override { return native_->LogonUserName(); }
    vexo::LocalTime Now() override { return native_->Now(); }
    void ShowMessage(const std::string& text, vexo::MessageKind kind) override {
        native_->ShowMessage(text, kind);
    }
    void Reached(vexo::IssueStep step) override {
        if (static_cast<int>(step) != step_) return;
#ifdef _WIN32
        TerminateProcess(GetCurrentProcess(), kDied);
#else
        _exit(kDied);
#endif
    }

private:
    std::unique_ptr<vexo::Platform> native_ = vexo::MakeNativePlatform();
    std::string app_data_;
    int step_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    DyingPlatform platform(argv[1], std::atoi(argv[2]));
    vexo::SetPlatform(&platform);
    try {
        vexo::DrawNumber("Makro ");
    } catch (...) {
        return 3;
    }
    return 0;
}
