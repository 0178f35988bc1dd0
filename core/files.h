#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// File operations of the core, one implementation per platform. Paths and texts are UTF-8;
// file contents are bytes as they stand on disk. None of them throws: each tells its outcome
// by its result, and the caller, which knows what the file is for, words the message.
namespace vexo::files {

enum class ReadResult { Read, Missing, Failed };
// The whole file into `bytes` (left empty unless Read).
ReadResult ReadAll(const std::string& path, std::string& bytes);
// The same where only the content counts: nullopt when the file is missing or unreadable.
std::optional<std::string> ReadAll(const std::string& path);

// The file's size; nullopt when it does not exist or cannot be asked.
std::optional<uint64_t> FileSize(const std::string& path);

// Replaces the file's content atomically: a temporary file beside it ("<path>.tmp", so only
// one writer at a time, under the data lock) is written, flushed and swapped in, and the
// folder flushed, so readers and a crash see the old or the new content, never a mix. A
// read-only target is refused. Returns false on failure, with the old file intact.
bool ReplaceAtomically(const std::string& path, std::string_view content);

bool Remove(const std::string& path);

// A file open for appending whole lines, shared with readers only: on Windows a program
// holding it open without write sharing (Excel) makes the open fail as InUse.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    enum class Result { Opened, InUse, Failed };
    // A missing file is created with `header` as its content, flushed and put in place whole,
    // so a crash never leaves a log without its header.
    Result Open(const std::string& path, std::string_view header);
    // Writes `data` at the end with one write and flushes it to the disk. On failure cuts off
    // whatever part of it was written and returns false.
    bool Write(std::string_view data);
    void Close();
    bool created() const { return created_; }

private:
    // The platform's part of Open, after the test platform had its say.
    Result OpenFile(const std::string& path, std::string_view header);

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool created_ = false;
};

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates the folder with every missing parent; true when it exists afterwards.
bool CreateDirectories(const std::string& path);

// An exclusive lock on `path` (created when missing) that other processes see.
class ExclusiveLock {
public:
    ExclusiveLock() = default;
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    enum class Result { Acquired, TimedOut, Failed };
    // Waits up to `timeout_ms` for the lock.
    Result Acquire(const std::string& path, int timeout_ms);
    void Release();

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace vexo::files

namespace vexo {
// UTF-8 to the system's ANSI code page and back (1252 on POSIX). Characters the code page
// lacks become '?'.
std::string ToAnsi(std::string_view utf8);
std::string FromAnsi(std::string_view ansi);
}  // namespace vexo
