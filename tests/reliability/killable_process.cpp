#include "killable_process.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace vexo::testing {

#ifdef _WIN32
namespace {

std::wstring QuoteArg(const std::string& arg) {
    std::wstring out = L"\"";
    for (wchar_t c : std::filesystem::u8path(arg).wstring()) {
        if (c == L'"') out += L'\\';
        out += c;
    }
    return out + L"\"";
}

}  // namespace

KillableProcess::KillableProcess(const std::vector<std::string>& args,
                                 const std::string& stdout_path) {
    std::wstring line;
    for (const auto& a : args) line += (line.empty() ? L"" : L" ") + QuoteArg(a);
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileW(std::filesystem::u8path(stdout_path).wstring().c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    // Wine now and then refuses a process start while many are being killed around it; a
    // start that fails for good is reported by started().
    for (int attempt = 0; attempt < 5 && !process_; ++attempt) {
        if (attempt > 0) Sleep(200);
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &si, &pi)) {
            CloseHandle(pi.hThread);
            process_ = pi.hProcess;
        }
    }
    CloseHandle(out);
}

bool KillableProcess::started() const {
    return process_ != nullptr;
}

bool KillableProcess::Kill() {
    if (!process_ || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) return false;
    return TerminateProcess(process_, 137) != 0;
}

int KillableProcess::Wait() {
    if (!process_) return exit_code_;
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    process_ = nullptr;
    return exit_code_ = code == 137 ? -1 : static_cast<int>(code);
}
#else
KillableProcess::KillableProcess(const std::vector<std::string>& args,
                                 const std::string& stdout_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

bool KillableProcess::started() const {
    return pid_ > 0;
}

bool KillableProcess::Kill() {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {  // ended by itself
        pid_ = -1;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return ended == 0 && kill(pid_, SIGKILL) == 0;
}

int KillableProcess::Wait() {
    if (pid_ <= 0) return exit_code_;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

KillableProcess::~KillableProcess() {
    Kill();
    Wait();
}

}  // namespace vexo::testing
