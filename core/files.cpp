// The portable part of the file operations: the test platform's faults and fault points,
// applied here once for both operating systems, whose part makes the system calls only.
#include "files.h"

namespace vexo::files {

std::optional<std::string> ReadAll(const std::string& path) {
    std::string bytes;
    if (ReadAll(path, bytes) != ReadResult::Read) return std::nullopt;
    return bytes;
}

bool PrepareReplace(const std::string& path, std::string_view content) {
    switch (CurrentPlatform().InjectedFault(FileWrite::SettingsTemp)) {
        case FileFault::None: break;
        case FileFault::DiskFull:  // the write stops half-way
            if (os::WriteTemp(path, content.substr(0, content.size() / 2))) os::RemoveTemp(path);
            return false;
        case FileFault::AccessDenied:
        case FileFault::InUse: return false;
    }
    if (!os::WriteTemp(path, content)) return false;
    CurrentPlatform().Reached(IssueStep::SettingsTempWritten);
    return true;
}

namespace {

bool SwapIn(const std::string& path, bool flush_folder) {
    if (!os::SwapIn(path, flush_folder)) return false;
    CurrentPlatform().Reached(IssueStep::SettingsSwapped);
    return true;
}

}  // namespace

bool CompleteReplace(const std::string& path, bool flush_folder) {
    return SwapIn(path, flush_folder);
}

void AbandonReplace(const std::string& path) {
    os::RemoveTemp(path);
}

bool ReplaceAtomically(const std::string& path, std::string_view content) {
    return PrepareReplace(path, content) && SwapIn(path, true);
}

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

bool AppendFile::Write(std::string_view data, bool flush) {
    switch (CurrentPlatform().InjectedFault(kind_)) {
        case FileFault::None: return WriteAtEnd(data, flush);
        case FileFault::DiskFull: {
            // The write stops half-way, and what it left is cut off as after a real failure.
            std::optional<uint64_t> start = Size();
            if (start && WriteAtEnd(data.substr(0, data.size() / 2), false)) TruncateTo(*start);
            return false;
        }
        case FileFault::AccessDenied:
        case FileFault::InUse: return false;
    }
    return false;
}

}  // namespace vexo::files
