#include "settings.h"

#include "cp1252.h"
#include "data_lock.h"
#include "error.h"
#include "files.h"
#include "platform.h"
#include "text.h"

namespace vexo {

SettingsWriteError::SettingsWriteError(const std::string& path)
    : Error("In " + path + " kann nicht geschrieben werden") {}

std::string ComposeDataFolder(std::string app_data) {
    if (app_data.empty() || app_data.back() != kPathSeparator) app_data += kPathSeparator;
    app_data += "Ostrak";
    app_data += kPathSeparator;
    app_data += "Vexo";
    app_data += kPathSeparator;
    return app_data;
}

std::string GetDataFolder() {
    return ComposeDataFolder(CurrentPlatform().AppDataFolder());
}

std::string SettingsPath() {
    return GetDataFolder() + "vexo.ini";
}

namespace {

// Whether the bytes are well-formed UTF-8: decoding and encoding again gives them back.
bool IsValidUtf8(std::string_view bytes) {
    std::string again;
    for (size_t i = 0; i < bytes.size();) AppendUtf8(again, NextCodePoint(bytes, i));
    return again == bytes;
}

constexpr char kKeepsTheFile[] =
    " Damit kein Zählerstand verloren geht, liest und schreibt Vexo sie nicht. Bitte stellen "
    "Sie die Datei wieder her.";

}  // namespace

std::optional<std::string> Settings::ReadFile() {
    std::string path = SettingsPath();
    if (files::IsDirectory(path))
        throw Error("Die Einstellungsdatei " + path + " ist ein Ordner, keine Datei.");
    if (auto size = files::FileSize(path); size && *size > kMaxFileSize)
        throw Error("Die Einstellungsdatei " + path + " ist mit " + std::to_string(*size) +
                    " Bytes viel zu groß und damit beschädigt." + kKeepsTheFile);
    std::string bytes;
    switch (files::ReadAll(path, bytes)) {
        case files::ReadResult::Read: break;
        case files::ReadResult::Missing: return std::nullopt;
        case files::ReadResult::Failed:
            throw Error("Die Einstellungsdatei " + path + " kann nicht gelesen werden.");
    }
    if (bytes.find('\0') != std::string::npos)
        throw Error("Die Einstellungsdatei " + path +
                    " ist beschädigt: Sie enthält Binärdaten statt Text." + kKeepsTheFile);
    return bytes;
}

Settings Settings::Load() {
    auto bytes = ReadFile();
    if (!bytes) return Settings();
    // Notepad's "UTF-8 with BOM": read as UTF-8, else the BOM would hide the first section.
    // Written back in the ANSI code page as every file.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (std::string_view(*bytes).substr(0, 3) == kBom) {
        std::string_view utf8 = std::string_view(*bytes).substr(3);
        if (IsValidUtf8(utf8)) return Settings(IniFile(utf8));
        return Settings(IniFile(FromAnsi(utf8)));
    }
    return Settings(IniFile(FromAnsi(*bytes)));
}

std::string Settings::Text(std::string_view section, std::string_view key,
                           std::string_view fallback) const {
    auto v = ini_.Value(section, key);
    if (!v) return std::string(fallback);
    // The profile functions drop one pair of enclosing quotes.
    if (v->size() >= 2 && (v->front() == '"' || v->front() == '\'') && v->back() == v->front())
        return v->substr(1, v->size() - 2);
    return *v;
}

int32_t Settings::Integer(std::string_view section, std::string_view key, int32_t fallback) const {
    auto v = ini_.Value(section, key);
    if (!v) return fallback;
    return ParseInt32(*v).value_or(fallback);
}

bool Settings::Boolean(std::string_view section, std::string_view key, bool fallback) const {
    return Integer(section, key, fallback ? 1 : 0) != 0;
}

std::string Settings::QuotedText(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    auto v = ini_.Value(section, key);
    if (!v) return std::string(fallback);
    if (v->empty() || v->front() != '"') return *v;
    std::string out;
    // Without its closing quote the value is taken unchanged.
    return Unquote(*v, out) == std::string_view::npos ? *v : out;
}

void Settings::SetText(std::string_view section, std::string_view key, std::string_view value) {
    ini_.SetValue(section, key, value);
}

void Settings::SetInteger(std::string_view section, std::string_view key, int64_t value) {
    ini_.SetValue(section, key, std::to_string(value));
}

void Settings::SetBoolean(std::string_view section, std::string_view key, bool value) {
    ini_.SetValue(section, key, value ? "1" : "0");
}

void Settings::SetQuotedText(std::string_view section, std::string_view key,
                             std::string_view value) {
    ini_.SetValue(section, key, Quote(value));
}

void UpdateSettings(const std::function<void(Settings&)>& edit) {
    DataLock lock;
    Settings settings = Settings::Load();
    edit(settings);
    std::string path = SettingsPath();
    if (!files::ReplaceAtomically(path, ToAnsi(settings.ini().Text())))
        throw SettingsWriteError(path);
}

bool ReadInfoPathSettings(std::string& name_space, std::string& path) {
    Settings s = Settings::Load();
    name_space = s.Text(keys::kInfoPath, keys::kNameSpace, "");
    path = s.Text(keys::kInfoPath, keys::kPath, "");
    auto blank = [](const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; };
    if (blank(name_space) || blank(path)) {
        CurrentPlatform().ShowMessage(
            "Namespace oder Pfad für InfoPath sind nicht gültig. Überprüfen Sie die "
            "InfoPath-Einstellungen.",
            MessageKind::Plain);
        return false;
    }
    return true;
}

std::string ReadSaveFolder() {
    return Settings::Load().Text(keys::kInfoPath, keys::kSaveFolder, "C:\\");
}

void WriteSaveFolder(const std::string& folder) {
    UpdateSettings([&](Settings& s) { s.SetText(keys::kInfoPath, keys::kSaveFolder, folder); });
}

}  // namespace vexo
