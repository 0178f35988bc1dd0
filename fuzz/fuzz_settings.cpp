// vexo.ini as any bytes: the profile-file reader and the four value forms, and that what the
// writers store reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "files.h"
#include "fuzz_check.h"
#include "ini_file.h"
#include "settings.h"
#include "text.h"

namespace {

using namespace vexo;

// Every key Vexo reads, and a few a hand-edited file could confuse with them.
const std::pair<std::string_view, std::string_view> kEntries[] = {
    {keys::kOptions, keys::kTextBefore},
    {keys::kOptions, keys::kPrefix},
    {keys::kOptions, keys::kSep},
    {keys::kOptions, keys::kTextAfter},
    {keys::kOptions, keys::kPadding},
    {keys::kOptions, keys::kLeadingText},
    {keys::kCounterSection, keys::kCounter},
    {keys::kInfoPath, keys::kNameSpace},
    {keys::kInfoPath, keys::kPath},
    {keys::kInfoPath, keys::kSaveFolder},
    {"OPTIONEN", "textbefore"},
    {keys::kOptions, keys::kCounter},
    {"", ""},
};

void ReadEverything(const Settings& s) {
    for (auto [section, key] : kEntries) {
        auto raw = s.ini().Value(section, key);
        if (raw) FUZZ_CHECK(Utf8Prefix(*raw, IniFile::kMaxValueLength).size() == raw->size());
        std::string text = s.Text(section, key, "-");
        std::string quoted = s.QuotedText(section, key, "-");
        int32_t i = s.Integer(section, key, 7);
        bool b = s.Boolean(section, key, true);
        if (!raw) {
            FUZZ_CHECK(text == "-" && quoted == "-" && i == 7 && b);
        } else {
            FUZZ_CHECK(text.size() <= raw->size() && quoted.size() <= raw->size());
            FUZZ_CHECK(b == (s.Integer(section, key, 1) != 0));
        }
    }
}

// A value as one line of the file could hold it: no line break, no blanks at the ends (they
// are trimmed), not longer than the reader takes.
bool Storable(std::string_view v) {
    return v.find_first_of("\r\n") == std::string_view::npos &&
           (v.empty() ||
            (v.front() != ' ' && v.front() != '\t' && v.back() != ' ' && v.back() != '\t')) &&
           Utf8Prefix(v, IniFile::kMaxValueLength).size() == v.size();
}

void WriteAndReadBack(Settings s, std::string_view value) {
    // Quoted text keeps blanks and quotes; anything but line breaks comes back.
    std::string text(value);
    if (text.find_first_of("\r\n") == std::string::npos &&
        Utf8Prefix(Quote(text), IniFile::kMaxValueLength).size() == Quote(text).size()) {
        s.SetQuotedText(keys::kOptions, keys::kTextBefore, text);
        FUZZ_CHECK(s.QuotedText(keys::kOptions, keys::kTextBefore, "-") == text);
    }
    if (auto v = ParseInt32(value)) {
        s.SetInteger(keys::kCounterSection, keys::kCounter, *v);
        FUZZ_CHECK(s.Integer(keys::kCounterSection, keys::kCounter, 0) == *v);
    }
    s.SetBoolean(keys::kOptions, keys::kLeadingText, !value.empty());
    FUZZ_CHECK(s.Boolean(keys::kOptions, keys::kLeadingText, value.empty()) == !value.empty());
    bool plain = Storable(value) && (value.size() < 2 || value.front() != value.back() ||
                                     (value.front() != '"' && value.front() != '\''));
    s.SetText(keys::kInfoPath, keys::kSaveFolder, value);
    if (plain) FUZZ_CHECK(s.Text(keys::kInfoPath, keys::kSaveFolder, "-") == value);

    // The file written reads as the same settings.
    Settings again{IniFile(s.ini().Text())};
    for (auto [section, key] : kEntries)
        FUZZ_CHECK(again.ini().Value(section, key) == s.ini().Value(section, key));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Settings s{IniFile(FromAnsi(bytes))};
    ReadEverything(s);
    // The last line of the input doubles as a value to store.
    size_t cut = bytes.rfind('\n');
    std::string value = FromAnsi(cut == std::string_view::npos ? bytes : bytes.substr(cut + 1));
    WriteAndReadBack(s, value);
    return 0;
}
