// The local clock and the logon name on Windows.
#include <windows.h>

#include "native.h"
#include "wide_text.h"

namespace vexo::native {

using win32::Narrow;

std::string LogonUserName() {
    wchar_t name[255];
    DWORD size = 255;
    return GetUserNameW(name, &size) ? Narrow(name) : "";
}

LocalTime Now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace vexo::native
