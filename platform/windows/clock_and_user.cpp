// The clock, the logon name and the computer's name on Windows.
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

LocalTime UtcNow() {
    SYSTEMTIME t;
    GetSystemTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::string MachineName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? Narrow(name) : "";
}

}  // namespace vexo::native
