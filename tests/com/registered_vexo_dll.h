#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vexo::testing {

// The real data folder's two files (%APPDATA%\Ostrak\Vexo of the user this runs as), saved
// first and put back on destruction: for tests of clients that use the real folder, such as
// Vexo.dll registered and created by a script. Meanwhile the settings are `settings` and there
// is no log.
class SavedDataFiles {
public:
    explicit SavedDataFiles(const std::string& settings);
    ~SavedDataFiles();
    SavedDataFiles(const SavedDataFiles&) = delete;
    SavedDataFiles& operator=(const SavedDataFiles&) = delete;

private:
    std::optional<std::string> settings_, log_, journal_, index_;
};

// Vexo.dll beside this program, registered as regsvr32 does while this lives (clients then
// create it by ProgID and COM loads the registered file itself), unregistered at the end.
class VexoDllRegistration {
public:
    VexoDllRegistration();
    ~VexoDllRegistration();
    VexoDllRegistration(const VexoDllRegistration&) = delete;
    VexoDllRegistration& operator=(const VexoDllRegistration&) = delete;

    // Empty when loaded and registered; else what went wrong.
    const std::string& failure() const { return failure_; }

private:
    HRESULT Call(const char* entry);
    HMODULE module_ = nullptr;
    bool registered_ = false;
    std::string failure_;
};

}  // namespace vexo::testing
