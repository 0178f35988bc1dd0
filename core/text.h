#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// `text` without the `blanks` it starts and ends with (blanks, tabs and line breaks unless
// told otherwise).
std::string_view Trim(std::string_view text, std::string_view blanks = " \t\r\n");

// At most `count` characters (code points) of UTF-8 text.
std::string_view Utf8Prefix(std::string_view text, size_t count);

// `text` in double quotes with every double quote inside doubled.
std::string Quote(std::string_view text);
// The same appended to `out`.
void AppendQuoted(std::string& out, std::string_view text);

// The reverse of Quote for text that starts with a double quote: what stands between it and
// the closing quote, doubled quotes read as one, into `out`. Returns how many characters the
// quoted text takes, closing quote included; npos when it is not closed (`out` then holds the
// rest of `text`).
size_t Unquote(std::string_view text, std::string& out);

// `text` for an XML attribute value: & < > and the double quote as entities.
std::string XmlEscaped(std::string_view text);

// Integer text as the settings file reads it: optional sign and decimal digits, or "0x"
// followed by up to eight hexadecimal digits (taken as 32 bits); nullopt for anything else or
// a decimal beyond the 32-bit range.
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace vexo
