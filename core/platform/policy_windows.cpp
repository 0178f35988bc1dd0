// Policy values from the registry. The 64-bit view is read from 32-bit Office too, so both
// builds see what a 64-bit Group Policy client or package wrote.
#include <windows.h>

#include "../platform.h"
#include "../policy.h"
#include "handles.h"
#include "wide_text.h"

namespace vexo {

std::string NativePolicyValue(PolicyScope scope, const std::string& name) {
    HKEY root = scope == PolicyScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, win32::Wide(policy::kKeyPath).c_str(), 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return "";
    win32::RegistryHandle key(opened);
    std::wstring value_name = win32::Wide(name);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(opened, value_name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return "";
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(opened, value_name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return "";
    text.resize(wcsnlen(text.c_str(), text.size()));
    return win32::Narrow(text);
}

}  // namespace vexo
