#pragma once

// UTF-8 is the text in memory, UTF-16 the text of the W API and of COM.
#include <windows.h>

#include <string>
#include <string_view>

namespace vexo::win32 {

std::wstring Wide(std::string_view text, UINT code_page = CP_UTF8);
std::string Narrow(std::wstring_view text, UINT code_page = CP_UTF8);

}  // namespace vexo::win32
