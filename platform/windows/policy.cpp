// Policy values from the registry. Windows shares Software\Policies between its two views;
// Wine does not, so the 64-bit view is read first and then the 32-bit one, and either build
// sees what a package of either bitness or Group Policy wrote.
#include <windows.h>

#include "platform.h"
#include "policy.h"
#include "handles.h"
#include "wide_text.h"

namespace vexo {

namespace {

std::string ValueInView(HKEY root, REGSAM view, const std::string& name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, win32::Wide(policy::kKeyPath).c_str(), 0, KEY_QUERY_VALUE | view,
                      &opened) != ERROR_SUCCESS)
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

}  // namespace

std::string NativePolicyValue(PolicyScope scope, const std::string& name) {
    HKEY root = scope == PolicyScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    std::string value = ValueInView(root, KEY_WOW64_64KEY, name);
    return value.empty() ? ValueInView(root, KEY_WOW64_32KEY, name) : value;
}

}  // namespace vexo
