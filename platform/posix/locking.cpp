// The cross-process lock on POSIX: flock on the lock file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "descriptor.h"
#include "files.h"

namespace vexo::files {

using native::Fd;

ExclusiveLock::~ExclusiveLock() {
    Release();
}

ExclusiveLock::Result ExclusiveLock::Acquire(const std::string& path, int timeout_ms) {
    Release();
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return Result::Failed;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            Release();
            return Result::Failed;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Release();
            return Result::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Result::Acquired;
}

void ExclusiveLock::Release() {
    if (fd_ >= 0) close(fd_);  // closing drops the flock
    fd_ = -1;
}

}  // namespace vexo::files
