#include "registered_vexo_dll.h"

#include <windows.h>

#include "files.h"
#include "issue_log.h"
#include "journal_file.h"
#include "journal_index.h"
#include "settings.h"
#include "support/process.h"
#include "wide_text.h"

namespace vexo::testing {
namespace {

void Restore(const std::string& path, const std::optional<std::string>& bytes) {
    if (bytes)
        files::ReplaceAtomically(path, *bytes);
    else
        DeleteFileW(win32::Wide(path).c_str());
}

}  // namespace

SavedDataFiles::SavedDataFiles(const std::string& settings)
    : settings_(files::ReadAll(SettingsPath())),
      log_(files::ReadAll(LogPath())),
      journal_(files::ReadAll(journal::JournalPath())),
      index_(files::ReadAll(journal::IndexPath())) {
    files::CreateDirectories(GetDataFolder());
    files::ReplaceAtomically(SettingsPath(), settings);
    for (const std::string& path : {LogPath(), journal::JournalPath(), journal::IndexPath()})
        DeleteFileW(win32::Wide(path).c_str());
}

SavedDataFiles::~SavedDataFiles() {
    Restore(SettingsPath(), settings_);
    Restore(LogPath(), log_);
    Restore(journal::JournalPath(), journal_);
    Restore(journal::IndexPath(), index_);
}

VexoDllRegistration::VexoDllRegistration() {
    std::string program = SiblingProgram("x");
    std::string dll = program.substr(0, program.find_last_of("\\/") + 1) + "Vexo.dll";
    module_ = LoadLibraryW(win32::Wide(dll).c_str());
    if (!module_) {
        failure_ = "cannot load " + dll;
        return;
    }
    HRESULT hr = Call("DllRegisterServer");
    registered_ = hr == S_OK;
    if (!registered_) failure_ = "DllRegisterServer: " + std::to_string(hr);
}

VexoDllRegistration::~VexoDllRegistration() {
    if (registered_) Call("DllUnregisterServer");
    if (module_) FreeLibrary(module_);
}

HRESULT VexoDllRegistration::Call(const char* entry) {
    using Entry = HRESULT(STDAPICALLTYPE*)();
    auto call =
        reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module_, entry)));
    return call ? call() : E_NOTIMPL;
}

}  // namespace vexo::testing
