#pragma once

#include <string>
#include <vector>

namespace vexo::testing {

// A child process that can be killed outright (SIGKILL; TerminateProcess on Windows), with
// its standard output in a file.
class KillableProcess {
public:
    KillableProcess(const std::vector<std::string>& args, const std::string& stdout_path);
    ~KillableProcess();
    KillableProcess(const KillableProcess&) = delete;
    KillableProcess& operator=(const KillableProcess&) = delete;

    bool started() const;
    // Kills it; true when it was still running, so the kill cut it off.
    bool Kill();
    int Wait();  // exit code; -1 for a killed or unstarted one

private:
#ifdef _WIN32
    void* process_ = nullptr;
#else
    int pid_ = -1;
#endif
    int exit_code_ = -1;
};

}  // namespace vexo::testing
