// Files and folders on POSIX: the data folder, whole-file reads, the atomic replacement of
// the settings and the log's appends, each flushed with its folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "descriptor.h"
#include "files.h"
#include "native.h"

namespace vexo {
namespace native {

std::string AppDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share";
    return "";
}

}  // namespace native

namespace {

using native::Fd;
using native::WriteAll;

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A new or renamed entry survives a power cut only once its folder is flushed.
void FlushFolder(const std::string& path) {
    Fd dir{open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) fsync(dir.fd);
}

}  // namespace

namespace files {

ReadResult ReadAll(const std::string& path, std::string& out) {
    out.clear();
    Fd f{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        return ReadResult::Failed;
    }
    // Sized once up front: a log of a million lines is read without regrowing.
    struct stat st {};
    out.assign(fstat(f.fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0, '\0');
    size_t done = 0;
    for (;;) {
        if (done == out.size()) out.resize(done + 65536);
        ssize_t n = read(f.fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return ReadResult::Read;
}

void FileView::Unmap() {
    munmap(const_cast<char*>(data_), size_);
}

ReadResult FileView::Open(const std::string& path) {
    Close();
    Fd f{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (fstat(f.fd, &st) == 0 && st.st_size > 0) {
        void* view =
            mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, f.fd, 0);
        if (view != MAP_FAILED) {
            data_ = static_cast<const char*>(view);
            size_ = static_cast<size_t>(st.st_size);
            mapped_ = true;
            return ReadResult::Read;
        }
    }
    return ReadInstead(path);
}

std::optional<uint64_t> FileSize(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

namespace os {

bool WriteTemp(const std::string& path, std::string_view content) {
    struct stat st {};
    mode_t mode = 0644;
    if (stat(path.c_str(), &st) == 0) {
        // Like a read-only file on Windows: no owner write bit, no write (even for root).
        if (!(st.st_mode & S_IWUSR)) return false;
        mode = st.st_mode & 07777;
    }
    std::string temp = path + ".tmp";
    Fd f{open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    if (f.fd < 0) return false;
    bool ok = fchmod(f.fd, mode) == 0 && WriteAll(f.fd, content) && fsync(f.fd) == 0;
    ok = close(f.fd) == 0 && ok;
    f.fd = -1;
    if (!ok) unlink(temp.c_str());
    return ok;
}

bool SwapIn(const std::string& path, bool flush_folder) {
    std::string temp = path + ".tmp";
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    if (flush_folder) FlushFolder(path);
    return true;
}

void RemoveTemp(const std::string& path) {
    unlink((path + ".tmp").c_str());
}

}  // namespace os

bool Rename(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

bool ReadAt(const std::string& path, uint64_t offset, size_t size, std::string& out) {
    Fd f{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return false;
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(f.fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return true;
}

bool Remove(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

AppendFile::~AppendFile() {
    Close();
}

AppendFile::Result AppendFile::OpenFile(const std::string& path, std::string_view header) {
    fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
        std::string temp = path + ".tmp";
        Fd t{open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
        bool ok = t.fd >= 0 && WriteAll(t.fd, header) && fsync(t.fd) == 0;
        ok = t.fd >= 0 && close(t.fd) == 0 && ok;
        t.fd = -1;
        // link, not rename: a log that appeared meanwhile is never replaced.
        if (ok && (link(temp.c_str(), path.c_str()) == 0 ||
                   (errno != EEXIST && rename(temp.c_str(), path.c_str()) == 0))) {
            created_ = true;
            FlushFolder(path);
        }
        unlink(temp.c_str());
        fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    struct stat st {};
    if (fd_ >= 0 && fstat(fd_, &st) == 0 && (st.st_mode & S_IWUSR)) return Result::Opened;
    Close();
    return Result::Failed;
}

bool AppendFile::WriteAtEnd(std::string_view data, bool flush) {
    if (fd_ < 0) return false;
    off_t start = lseek(fd_, 0, SEEK_END);
    bool ok = WriteAll(fd_, data) && (!flush || fdatasync(fd_) == 0);
    if (!ok && start >= 0 && ftruncate(fd_, start) == 0) fsync(fd_);
    return ok;
}

std::optional<uint64_t> AppendFile::Size() {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool AppendFile::TruncateTo(uint64_t size) {
    return fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(size)) == 0 && fsync(fd_) == 0;
}

void AppendFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

RandomFile::~RandomFile() {
    Close();
}

bool RandomFile::Open(const std::string& path) {
    Close();
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

bool RandomFile::Read(uint64_t offset, size_t size, std::string& out) {
    out.resize(size);
    size_t done = 0;
    while (fd_ >= 0 && done < size) {
        ssize_t n = pread(fd_, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return fd_ >= 0;
}

bool RandomFile::Write(uint64_t offset, std::string_view data) {
    while (fd_ >= 0 && !data.empty()) {
        ssize_t n = pwrite(fd_, data.data(), data.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
    }
    return fd_ >= 0;
}

std::optional<uint64_t> RandomFile::Size() {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool RandomFile::Resize(uint64_t size) {
    return fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

void RandomFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool RandomFile::is_open() const {
    return fd_ >= 0;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        // The entry's type where the file system gives it: a folder of many invoices is
        // listed without asking each file.
        bool regular = d->d_type == DT_REG;
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat st {};
            regular = stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) names.push_back(std::move(name));
    }
    closedir(dir);
    return names;
}

bool CreateDirectories(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return IsDirectory(path);
}

}  // namespace files
}  // namespace vexo
