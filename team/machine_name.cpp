#include <cstdlib>
#include <string>

#include "connection.h"
#include "odbc.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vexo::team {

std::string MachineName() {
#ifdef _WIN32
    // The environment has it without a Windows header: this file stays portable.
    const wchar_t* name = _wgetenv(L"COMPUTERNAME");
    if (!name) return "";
    std::u16string text;
    for (; *name; ++name) text += static_cast<char16_t>(*name);
    return odbc::FromUtf16(text);
#else
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
#endif
}

}  // namespace vexo::team
