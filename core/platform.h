#pragma once

#include <memory>
#include <string>

namespace vexo {

struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

enum class MessageKind { Plain, Information, Warning, Error };

// The steps of an issue after which a crash or failure leaves a state worth checking.
enum class IssueStep {
    Composed,             // number composed, log open; nothing written
    SettingsTempWritten,  // the new settings lie flushed beside the old file
    SettingsSwapped,      // the new settings are in place
    JournalWritten,       // the journal entry is on disk, the settings not yet swapped
    LogWritten,           // the log line is on disk
};

// The file writes that can fail, and how a platform makes them fail on purpose.
enum class FileWrite { SettingsTemp, LogOpen, LogLine, JournalLine };
enum class FileFault { None, DiskFull, AccessDenied, InUse };

// Where an administrator's policy value comes from: the machine's or the user's policy key.
enum class PolicyScope { Machine, User };

// The facts of the machine that the core asks for. The native implementation talks to the
// operating system; tests install their own with a fixed clock and a private data folder.
class Platform {
public:
    virtual ~Platform() = default;

    // The per-user application-data folder without trailing separator; empty when unknown.
    virtual std::string AppDataFolder() = 0;
    virtual std::string LogonUserName() = 0;
    virtual LocalTime Now() = 0;
    // The same moment in UTC; a platform without a clock of its own answers its local time.
    virtual LocalTime UtcNow() { return Now(); }
    // The computer's name as Windows shows it; empty when unknown.
    virtual std::string MachineName() { return ""; }
    // A modal message with an OK button (stderr where there is no desktop).
    virtual void ShowMessage(const std::string& text, MessageKind kind) = 0;

    // A string value of Vexo's policy key in `scope`; empty when not set. The native
    // platforms read the registry (Windows) or have none (elsewhere).
    virtual std::string PolicyValue(PolicyScope scope, const std::string& name);

    // Fault points for tests: called when an issue (the settings steps: any settings write)
    // has done `step`; a test platform may end the process here or throw. The native platform
    // does nothing.
    virtual void Reached(IssueStep /*step*/) {}
    // Whether `write` is to fail as `FileFault` says (a disk-full write stops half-way); the
    // native platform never fails a write on purpose.
    virtual FileFault InjectedFault(FileWrite /*write*/) { return FileFault::None; }
};

// The platform in force: the installed one, else the native one.
Platform& CurrentPlatform();
// Installs `platform` for the process (not owned; nullptr restores the native one).
void SetPlatform(Platform* platform);
std::unique_ptr<Platform> MakeNativePlatform();
// The operating system's policy value (see Platform::PolicyValue).
std::string NativePolicyValue(PolicyScope scope, const std::string& name);

// Path separator of the data folder: a backslash on Windows, a slash elsewhere.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

#ifdef _WIN32
// The file-system path of a shell special folder (a CSIDL value), without trailing
// backslash; empty when it cannot be obtained.
std::string GetSpecialFolderPath(int folder);
#endif

}  // namespace vexo
