#pragma once

#include <windows.h>

#include <string>

namespace vexo::win32 {

// The module that holds Vexo's code: Vexo.dll inside a host, the program in a test. It owns
// the resources, the window classes and the type library.
HMODULE ThisModule();

// Its full path, of any length; "" when Windows cannot tell (GetLastError says why).
std::wstring ThisModulePath();

}  // namespace vexo::win32
