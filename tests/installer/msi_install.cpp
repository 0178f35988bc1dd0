// Installs or removes an MSI package as an installer front end does, silently, and prints every
// message Windows Installer shows its user ("error=", "warning=", "user=") as UTF-8, then
// "result=<code>". msiexec /qn of Wine writes no launch-condition text into its log.
// Usage: msi_install PACKAGE.msi [PROPERTIES...]    (REMOVE=ALL removes)
#include <windows.h>

#include <msi.h>

#include <cstdio>
#include <string>

#include "wide_text.h"

namespace {

int WINAPI ShowMessage(void*, UINT type, LPCWSTR text) {
    const char* kind = nullptr;
    switch (type & 0xFF000000u) {
        case INSTALLMESSAGE_ERROR: kind = "error"; break;
        case INSTALLMESSAGE_WARNING: kind = "warning"; break;
        case INSTALLMESSAGE_USER: kind = "user"; break;
        default: return 0;
    }
    std::printf("%s=%s\n", kind, vexo::win32::Narrow(text ? text : L"").c_str());
    std::fflush(stdout);
    return IDOK;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    std::wstring properties;
    for (int i = 2; i < argc; ++i) properties += std::wstring(i > 2 ? L" " : L"") + argv[i];
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    MsiSetExternalUIW(ShowMessage,
                      INSTALLLOGMODE_ERROR | INSTALLLOGMODE_WARNING | INSTALLLOGMODE_USER, nullptr);
    UINT result = MsiInstallProductW(argv[1], properties.c_str());
    std::printf("result=%u\n", result);
    return result == ERROR_SUCCESS ? 0 : 1;
}
