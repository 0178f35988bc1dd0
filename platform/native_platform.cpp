// The native Platform: the operating system's answers, with no faults injected.
#include "native.h"

namespace vexo {
namespace {

class NativePlatform : public Platform {
public:
    std::string AppDataFolder() override { return native::AppDataFolder(); }
    std::string LogonUserName() override { return native::LogonUserName(); }
    LocalTime Now() override { return native::Now(); }
    LocalTime UtcNow() override { return native::UtcNow(); }
    std::string MachineName() override { return native::MachineName(); }
    void ShowMessage(const std::string& text, MessageKind kind) override {
        native::ShowMessage(text, kind);
    }
};

}  // namespace

std::unique_ptr<Platform> MakeNativePlatform() {
    return std::make_unique<NativePlatform>();
}

}  // namespace vexo
