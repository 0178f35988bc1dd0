#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

// File operations of the core, one implementation per platform. Paths and texts are UTF-8;
// file contents are bytes as they stand on disk. None of them throws: each tells its outcome
// by its result, and the caller, which knows what the file is for, words the message.
// The writes an issue depends on (the settings' replacement, the appends) apply the test
// platform's faults and fault points once, in core/files.cpp, above the operating system's
// part (namespace `os` below and AppendFile's private part), which makes system calls only.
namespace vexo::files {

enum class ReadResult { Read, Missing, Failed };
// The whole file into `bytes` (left empty unless Read).
ReadResult ReadAll(const std::string& path, std::string& bytes);
// The same where only the content counts: nullopt when the file is missing or unreadable.
std::optional<std::string> ReadAll(const std::string& path);

// A whole file to read through once, mapped into memory where the system can (a long journal
// is then read without copying it), else read into memory. `bytes()` are the file's content up
// to its size when it was opened. While it is open, Windows refuses to cut the file shorter:
// keep it only as long as the reading takes.
class FileView {
public:
    FileView() = default;
    ~FileView() { Close(); }
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    ReadResult Open(const std::string& path);
    std::string_view bytes() const { return {data_, size_}; }

private:
    void Close() {
        if (mapped_) Unmap();
        data_ = nullptr;
        size_ = 0;
        mapped_ = false;
        read_.clear();
    }
    void Unmap();  // the platform's
    // The content read into memory where the file cannot be mapped.
    ReadResult ReadInstead(const std::string& path) {
        ReadResult result = ReadAll(path, read_);
        data_ = read_.data();
        size_ = read_.size();
        return result;
    }

    const char* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::string read_;  // the content when it could not be mapped
};

// The file's size; nullopt when it does not exist or cannot be asked.
std::optional<uint64_t> FileSize(const std::string& path);

// Replaces the file's content atomically: a temporary file beside it ("<path>.tmp", so only
// one writer at a time, under the data lock) is written, flushed and swapped in, and the
// folder flushed, so readers and a crash see the old or the new content, never a mix. A
// read-only target is refused. Returns false on failure, with the old file intact.
bool ReplaceAtomically(const std::string& path, std::string_view content);

// ReplaceAtomically in two steps, for an issue that must know the new content is on the disk
// before it records anything: PrepareReplace writes and flushes "<path>.tmp" (false, with
// nothing left behind, when it cannot); CompleteReplace swaps it in, without flushing the
// folder unless `flush_folder` (a swap lost to a power cut leaves the old, whole file);
// AbandonReplace removes it.
bool PrepareReplace(const std::string& path, std::string_view content);
bool CompleteReplace(const std::string& path, bool flush_folder = false);
void AbandonReplace(const std::string& path);

bool Remove(const std::string& path);

// The operating system's part of the replacement, in platform/: writes "<path>.tmp" with the
// target's permissions and flushes it (false, with nothing left behind, when it cannot; a
// read-only target is refused); swaps it in, flushing the folder with `flush_folder`; removes it.
namespace os {
bool WriteTemp(const std::string& path, std::string_view content);
bool SwapIn(const std::string& path, bool flush_folder);
void RemoveTemp(const std::string& path);
}  // namespace os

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
    // `kind` names the writes for the test platform's faults.
    Result Open(const std::string& path, std::string_view header,
                FileWrite kind = FileWrite::LogLine);
    // Writes `data` at the end with one write and, with `flush`, flushes it to the disk. On
    // failure cuts off whatever part of it was written and returns false.
    bool Write(std::string_view data, bool flush = true);
    // The file's size now; nullopt when it is not open or cannot be asked.
    std::optional<uint64_t> Size();
    // Cuts the file back to `size` and flushes: takes back a write that must not stand.
    bool TruncateTo(uint64_t size);
    void Close();
    bool created() const { return created_; }

private:
    // The operating system's parts of Open and Write, after the test platform had its say.
    Result OpenFile(const std::string& path, std::string_view header);
    bool WriteAtEnd(std::string_view data, bool flush);

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool created_ = false;
    FileWrite kind_ = FileWrite::LogLine;
};

// A file read and written at offsets, never flushed: for data that can be rebuilt (an index).
class RandomFile {
public:
    RandomFile() = default;
    ~RandomFile();
    RandomFile(const RandomFile&) = delete;
    RandomFile& operator=(const RandomFile&) = delete;

    // Opens for reading and writing, creating it when missing; false when it cannot.
    bool Open(const std::string& path);
    // Up to `size` bytes at `offset` into `out` (fewer at the end); false on a read error.
    bool Read(uint64_t offset, size_t size, std::string& out);
    bool Write(uint64_t offset, std::string_view data);
    std::optional<uint64_t> Size();
    bool Resize(uint64_t size);
    void Close();
    bool is_open() const;

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Up to `size` bytes of the file at `offset`, without keeping it open.
bool ReadAt(const std::string& path, uint64_t offset, size_t size, std::string& out);

// Renames `from` to `to`, replacing it, without flushing: for files that can be rebuilt.
bool Rename(const std::string& from, const std::string& to);

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// The names of the files in the folder (no folders, no path); empty when it cannot be read.
std::vector<std::string> FilesIn(const std::string& folder);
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
