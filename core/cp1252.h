#pragma once

#include <string>
#include <string_view>

namespace vexo {

// Windows code page 1252, the file encoding on every platform without an ANSI code page.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view cp1252);

// UTF-8 one code point at a time, for every conversion of Vexo's text. NextCodePoint decodes
// the code point at `i` and moves past it; malformed input (overlong forms and surrogates
// included) yields U+FFFD and advances one byte.
char32_t NextCodePoint(std::string_view utf8, size_t& i);
void AppendUtf8(std::string& out, char32_t c);

}  // namespace vexo
