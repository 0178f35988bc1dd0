#include "../files.h"
#include "../platform.h"

namespace vexo {
namespace {

Platform* installed = nullptr;

}  // namespace

Platform& CurrentPlatform() {
    if (installed) return *installed;
    static std::unique_ptr<Platform> native = MakeNativePlatform();
    return *native;
}

void SetPlatform(Platform* platform) {
    installed = platform;
}

std::optional<std::string> files::ReadAll(const std::string& path) {
    std::string bytes;
    if (ReadAll(path, bytes) != ReadResult::Read) return std::nullopt;
    return bytes;
}

}  // namespace vexo
