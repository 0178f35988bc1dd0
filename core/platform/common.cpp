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

namespace files {

AppendFile::Result AppendFile::Open(const std::string& path, std::string_view header,
                                    FileWrite kind) {
    Close();
    created_ = false;
    kind_ = kind;
    switch (CurrentPlatform().InjectedFault(FileWrite::LogOpen)) {
        case FileFault::None: return OpenFile(path, header);
        case FileFault::InUse: return Result::InUse;
        default: return Result::Failed;
    }
}

}  // namespace files

std::optional<std::string> files::ReadAll(const std::string& path) {
    std::string bytes;
    if (ReadAll(path, bytes) != ReadResult::Read) return std::nullopt;
    return bytes;
}

}  // namespace vexo
