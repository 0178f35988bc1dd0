// The cross-process lock on Windows: LockFileEx on the lock file.
#include <windows.h>

#include "files.h"
#include "handles.h"
#include "wide_text.h"

namespace vexo::files {

using win32::Handle;
using win32::Wide;

ExclusiveLock::~ExclusiveLock() {
    Release();
}

ExclusiveLock::Result ExclusiveLock::Acquire(const std::string& path, int timeout_ms) {
    Release();
    Handle f(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.Valid()) return Result::Failed;
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
        OVERLAPPED at{};
        if (LockFileEx(f.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            break;
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING)
            return Result::Failed;
        if (GetTickCount64() >= deadline) return Result::TimedOut;
        Sleep(2);
    }
    handle_ = f.Detach();
    return Result::Acquired;
}

void ExclusiveLock::Release() {
    if (!handle_) return;
    OVERLAPPED at{};
    UnlockFileEx(handle_, 0, 1, 0, &at);
    Handle(handle_).Reset();
    handle_ = nullptr;
}

}  // namespace vexo::files
