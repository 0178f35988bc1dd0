// The clock, the logon name and the machine's name on POSIX.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "native.h"

namespace vexo::native {

std::string LogonUserName() {
    if (const passwd* pw = getpwuid(geteuid())) return std::string(pw->pw_name).substr(0, 254);
    const char* user = std::getenv("USER");
    return user ? std::string(user).substr(0, 254) : "";
}

LocalTime Now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalTime UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string MachineName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

}  // namespace vexo::native
