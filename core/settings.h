#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ini_file.h"
#include "settings_keys.h"

namespace vexo {

// The per-user data folder: application data + "Ostrak\Vexo\", always ending with a separator.
std::string GetDataFolder();
// The same, for a given application-data path (empty gives the root "\Ostrak\Vexo\").
std::string ComposeDataFolder(std::string app_data);
std::string SettingsPath();  // data folder + "vexo.ini"

// One reading of the settings file with the value forms that Vexo stores: text, integer,
// boolean and quoted text. Readers fall back to the caller's default.
class Settings {
public:
    // The file as it is now; a missing file reads as empty. An unreadable one throws, and so
    // does one that is no settings file (binary or far too large): reading it as empty would
    // start the counter again at 1.
    static Settings Load();
    // The file's bytes as Load checks them; nullopt when it is missing.
    static std::optional<std::string> ReadFile();
    static constexpr uint64_t kMaxFileSize = 1 << 20;
    explicit Settings(IniFile ini = {}) : ini_(std::move(ini)) {}

    std::string Text(std::string_view section, std::string_view key,
                     std::string_view fallback) const;
    int32_t Integer(std::string_view section, std::string_view key, int32_t fallback) const;
    bool Boolean(std::string_view section, std::string_view key, bool fallback) const;
    // Text written with QuotedText keeps its leading and trailing blanks and its quotes.
    std::string QuotedText(std::string_view section, std::string_view key,
                           std::string_view fallback) const;

    void SetText(std::string_view section, std::string_view key, std::string_view value);
    void SetInteger(std::string_view section, std::string_view key, int64_t value);
    void SetBoolean(std::string_view section, std::string_view key, bool value);
    void SetQuotedText(std::string_view section, std::string_view key, std::string_view value);

    // The same through the table of settings (settings_keys.h), which knows each value's form
    // and default.
    std::string Get(const TextSetting& setting) const;
    int32_t Get(const IntegerSetting& setting) const;
    bool Get(const BooleanSetting& setting) const;
    void Set(const TextSetting& setting, std::string_view value);
    void Set(const IntegerSetting& setting, int64_t value);
    void Set(const BooleanSetting& setting, bool value);

    const IniFile& ini() const { return ini_; }

private:
    IniFile ini_;
};

// Changes the settings file all at once: under the data lock, reads it, lets `edit` change
// it, and swaps the new content in. Throws SettingsWriteError when it cannot be written,
// leaving the file as it was.
void UpdateSettings(const std::function<void(Settings&)>& edit);

// Namespace declaration and node path for InfoPath forms, as stored, and the German message
// why they cannot be used (empty when they can: neither is empty or blank).
struct InfoPathSettings {
    std::string name_space, path, problem;
};
InfoPathSettings LoadInfoPathSettings();
// The same for a caller with no UI of its own: false, after telling the user, on a problem.
bool ReadInfoPathSettings(std::string& name_space, std::string& path);
std::string ReadSaveFolder();
void WriteSaveFolder(const std::string& folder);

}  // namespace vexo
