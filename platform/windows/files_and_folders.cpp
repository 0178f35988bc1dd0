// Files and folders on Windows: shell folders, whole-file reads, the atomic replacement of the
// settings and the log's appends, through the wide API.
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files.h"
#include "handles.h"
#include "native.h"
#include "wide_text.h"

namespace vexo {

using win32::Handle;
using win32::Narrow;
using win32::Wide;

namespace {

bool WriteAll(HANDLE h, std::string_view data) {
    DWORD written = 0;
    return WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
           written == data.size();
}

}  // namespace

std::string GetSpecialFolderPath(int folder) {
    win32::TaskMemory<ITEMIDLIST> list;
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folder, list.Put())) || !list ||
        !SHGetPathFromIDListW(list.Get(), path))
        return "";
    return Narrow(path);
}

namespace native {

std::string AppDataFolder() {
    return GetSpecialFolderPath(CSIDL_APPDATA);
}

}  // namespace native

namespace files {

ReadResult ReadAll(const std::string& path, std::string& out) {
    out.clear();
    Handle f(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.Valid()) {
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return ReadResult::Missing;
        return ReadResult::Failed;
    }
    // Sized once up front: a log of a million lines is read without regrowing.
    LARGE_INTEGER size{};
    out.assign(
        GetFileSizeEx(f.Get(), &size) && size.QuadPart > 0 ? static_cast<size_t>(size.QuadPart) : 0,
        '\0');
    size_t done = 0;
    for (;;) {
        if (done == out.size()) out.resize(done + 65536);
        DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - done, 1 << 24));
        DWORD n = 0;
        if (!ReadFile(f.Get(), out.data() + done, want, &n, nullptr)) {
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0) break;
        done += n;
    }
    out.resize(done);
    return ReadResult::Read;
}

void FileView::Unmap() {
    UnmapViewOfFile(data_);
}

ReadResult FileView::Open(const std::string& path) {
    Close();
    Handle f(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.Valid()) {
        DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                      : ReadResult::Failed;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(f.Get(), &size) && size.QuadPart > 0 &&
        static_cast<uint64_t>(size.QuadPart) <= SIZE_MAX) {
        Handle mapping(CreateFileMappingW(f.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        // The view keeps the mapping; a 32-bit process may lack the room for it and reads.
        const void* view =
            mapping.Valid() ? MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (view) {
            data_ = static_cast<const char*>(view);
            size_ = static_cast<size_t>(size.QuadPart);
            mapped_ = true;
            return ReadResult::Read;
        }
    }
    return ReadInstead(path);
}

std::optional<uint64_t> FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

namespace os {

bool WriteTemp(const std::string& path, std::string_view content) {
    std::wstring target = Wide(path);
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    // Writers hold the data lock, so one fixed temporary name suffices.
    std::wstring temp = target + L".tmp";
    Handle f(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.Valid()) return false;
    bool ok = WriteAll(f.Get(), content) && FlushFileBuffers(f.Get());
    f.Reset();
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
}

bool SwapIn(const std::string& path, bool flush_folder) {
    std::wstring target = Wide(path);
    std::wstring temp = target + L".tmp";
    DWORD flush_flag = flush_folder ? MOVEFILE_WRITE_THROUGH : 0;
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | flush_flag))
            return true;
        // Windows refuses to replace a file while anyone has it open, with delete sharing or
        // not: a reader outside the lock (another Vexo reading the counter, a virus scanner,
        // an editor) holds it for moments. A read-only target was refused before.
        DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt == 40)
            break;
        Sleep(25);
    }
    DeleteFileW(temp.c_str());
    return false;
}

void RemoveTemp(const std::string& path) {
    DeleteFileW((Wide(path) + L".tmp").c_str());
}

}  // namespace os

bool Rename(const std::string& from, const std::string& to) {
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

namespace {

bool ReadHandleAt(HANDLE h, uint64_t offset, size_t size, std::string& out) {
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 24));
        DWORD n = 0;
        if (!ReadFile(h, out.data() + done, want, &n, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return false;
        }
        if (n == 0) break;
        done += n;
    }
    out.resize(done);
    return true;
}

}  // namespace

bool ReadAt(const std::string& path, uint64_t offset, size_t size, std::string& out) {
    Handle f(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return f.Valid() && ReadHandleAt(f.Get(), offset, size, out);
}

bool Remove(const std::string& path) {
    return DeleteFileW(Wide(path).c_str()) != 0;
}

namespace {

// The header in a file of its own, flushed, then moved into the log's place unless a log
// appeared meanwhile.
bool CreateWithContent(const std::wstring& path, std::string_view content) {
    std::wstring temp = path + L".tmp";
    Handle f(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.Valid()) return false;
    bool ok = WriteAll(f.Get(), content) && FlushFileBuffers(f.Get());
    f.Reset();
    ok = ok && MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
    DeleteFileW(temp.c_str());
    return ok;
}

}  // namespace

AppendFile::~AppendFile() {
    Close();
}

AppendFile::Result AppendFile::OpenFile(const std::string& path, std::string_view header) {
    std::wstring file = Wide(path);
    bool tried_creating = false;
    // Readers may read along; a program that holds the file without write sharing (Excel
    // with the log open) makes the open fail. A virus scanner lets go within moments.
    for (int attempt = 0;; ++attempt) {
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = h;
            return Result::Opened;
        }
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND && !tried_creating) {
            tried_creating = true;
            created_ = CreateWithContent(file, header);  // else: made by another meanwhile?
            continue;
        }
        if (e != ERROR_SHARING_VIOLATION) return Result::Failed;
        if (attempt == 10) return Result::InUse;
        Sleep(50);
    }
}

bool AppendFile::WriteAtEnd(std::string_view data, bool flush) {
    if (!handle_) return false;
    LARGE_INTEGER zero{}, start{};
    if (!SetFilePointerEx(handle_, zero, &start, FILE_END)) return false;
    bool ok = WriteAll(handle_, data) && (!flush || FlushFileBuffers(handle_));
    if (!ok && SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) && SetEndOfFile(handle_))
        FlushFileBuffers(handle_);
    return ok;
}

std::optional<uint64_t> AppendFile::Size() {
    LARGE_INTEGER size{};
    if (!handle_ || !GetFileSizeEx(handle_, &size)) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

bool AppendFile::TruncateTo(uint64_t size) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    return handle_ && SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle_) &&
           FlushFileBuffers(handle_);
}

void AppendFile::Close() {
    Handle(handle_).Reset();
    handle_ = nullptr;
}

RandomFile::~RandomFile() {
    Close();
}

bool RandomFile::Open(const std::string& path) {
    Close();
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = h;
    return true;
}

bool RandomFile::Read(uint64_t offset, size_t size, std::string& out) {
    return handle_ && ReadHandleAt(handle_, offset, size, out);
}

bool RandomFile::Write(uint64_t offset, std::string_view data) {
    if (!handle_) return false;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    return WriteFile(handle_, data.data(), static_cast<DWORD>(data.size()), &written, &at) &&
           written == data.size();
}

std::optional<uint64_t> RandomFile::Size() {
    LARGE_INTEGER size{};
    if (!handle_ || !GetFileSizeEx(handle_, &size)) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

bool RandomFile::Resize(uint64_t size) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    return handle_ && SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle_);
}

void RandomFile::Close() {
    Handle(handle_).Reset();
    handle_ = nullptr;
}

bool RandomFile::is_open() const {
    return handle_ != nullptr;
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::string& path) {
    DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(Narrow(found.cFileName));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

bool CreateDirectories(const std::string& path) {
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || ((path[i] == '\\' || path[i] == '/') && i > 0)) {
            std::string part = path.substr(0, i);
            if (part.empty() || part.back() == ':') continue;  // "C:" is no folder to make
            if (!CreateDirectoryW(Wide(part).c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS && !IsDirectory(part))
                return false;
        }
    }
    return IsDirectory(path);
}

}  // namespace files
}  // namespace vexo
