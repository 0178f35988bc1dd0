#pragma once

#include <string>
#include <vector>

namespace vexo::testing {

// A file's lines without their line breaks: a child's output, one line per number.
std::vector<std::string> LinesOf(const std::string& path);

// The path of a program built beside the running test (".exe" added on Windows).
std::string SiblingProgram(const std::string& name);

// A child process with its standard output in a file and its standard error in the same path
// with ".err" added.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& args, const std::string& stdout_path);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;
    // Kills it outright (SIGKILL; TerminateProcess on Windows); true when it was still
    // running, so the kill cut it off.
    bool Kill();
    int Wait();  // exit code; -1 for a killed one or one that could not start

private:
#ifdef _WIN32
    void* process_ = nullptr;
    bool killed_ = false;
#else
    int pid_ = -1;
#endif
    int exit_code_ = -1;
};

struct RunResult {
    int exit_code;
    std::string out;  // stdout, with CR LF made LF
    std::string err;  // stderr, likewise
};

// Runs a program to its end.
RunResult Run(const std::vector<std::string>& args);

}  // namespace vexo::testing
