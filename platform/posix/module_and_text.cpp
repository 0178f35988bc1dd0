// The program's path and version, and the ANSI code page (1252) of the files, on POSIX.
#include <unistd.h>

#include "vexo_version.h"

#include "cp1252.h"
#include "files.h"
#include "module_version.h"
#include "platform.h"

namespace vexo {

std::string ToAnsi(std::string_view utf8) {
    return Utf8ToCp1252(utf8);
}
std::string FromAnsi(std::string_view ansi) {
    return Cp1252ToUtf8(ansi);
}

std::string GetModuleFileNameText() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

std::string GetModuleVersionText() {
    return VEXO_VERSION_TEXT;
}

}  // namespace vexo
