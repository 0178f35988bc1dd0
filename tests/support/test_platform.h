#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "error.h"
#include "platform.h"

namespace vexo::testing {

// Installs itself as the platform for one test: a fresh application-data folder of its own
// (with the data folder in it),
// the user "buchhaltung", a clock fixed at 5 March 2008 14:07:09 and recorded messages.
class TestPlatform : public Platform {
public:
    TestPlatform();
    ~TestPlatform() override;

    std::string app_data;
    std::string user = "buchhaltung";
    LocalTime now{2008, 3, 5, 14, 7, 9};
    std::vector<std::string> messages;

    std::string AppDataFolder() override { return app_data; }
    std::string LogonUserName() override { return user; }
    LocalTime Now() override { return now; }
    void ShowMessage(const std::string& text, MessageKind) override { messages.push_back(text); }

    // Policy values by scope and name; while none is set the operating system's are read.
    std::map<std::pair<PolicyScope, std::string>, std::string> policy;
    std::string PolicyValue(PolicyScope scope, const std::string& name) override {
        if (policy.empty()) return Platform::PolicyValue(scope, name);
        auto it = policy.find({scope, name});
        return it == policy.end() ? "" : it->second;
    }

    // Fault points: writes made to fail, and what happens when an issue reaches a step.
    std::map<FileWrite, FileFault> faults;
    std::function<void(IssueStep)> at_step;
    void Reached(IssueStep step) override {
        if (at_step) at_step(step);
    }
    FileFault InjectedFault(FileWrite write) override {
        auto it = faults.find(write);
        return it == faults.end() ? FileFault::None : it->second;
    }

    // Files of the data folder (created on first use), by name, as bytes on disk.
    std::string DataFolder() const;
    void WriteDataFile(const std::string& name, const std::string& bytes) const;
    std::string ReadDataFile(const std::string& name) const;  // "" when missing
    bool DataFileExists(const std::string& name) const;
    void SetReadOnly(const std::string& name, bool read_only) const;
};

// A unique empty folder under the system's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The German message of what `f` throws; "(kein Fehler)" when it throws nothing.
inline std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(kein Fehler)";
}

}  // namespace vexo::testing
