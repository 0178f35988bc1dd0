// The module's path and version resource, and the ANSI code page of the files, on Windows.
#include <windows.h>

#include <string>

#include "files.h"
#include "module_path.h"
#include "module_version.h"
#include "platform.h"
#include "wide_text.h"

namespace vexo {

using win32::Narrow;
using win32::Wide;

std::string ToAnsi(std::string_view utf8) {
    return Narrow(Wide(utf8), CP_ACP);
}
std::string FromAnsi(std::string_view ansi) {
    return Narrow(Wide(ansi, CP_ACP));
}

std::string GetModuleFileNameText() {
    return Narrow(win32::ThisModulePath());
}

std::string GetModuleVersionText() {
    const std::string fallback = "0.0.0.0";
    std::wstring file = Wide(GetModuleFileNameText());
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return fallback;
    std::string data(size, '\0');
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return fallback;

    struct Translation {
        WORD language, code_page;
    };
    Translation* tr = nullptr;
    UINT len = 0;
    if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr),
                       &len) &&
        len >= sizeof(Translation)) {
        wchar_t key[64];
        wsprintfW(key, L"\\StringFileInfo\\%04X%04X\\FileVersion", tr->language, tr->code_page);
        wchar_t* text = nullptr;
        if (VerQueryValueW(data.data(), key, reinterpret_cast<void**>(&text), &len) && text &&
            len > 0 && *text)
            return Narrow(text);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) || !fixed)
        return fallback;
    char buf[64];
    wsprintfA(buf, "%d.%d.%d.%d", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
              HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    return buf;
}

}  // namespace vexo
