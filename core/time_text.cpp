#include "time_text.h"

#include <cstdio>

namespace vexo {
namespace {

std::string FormatTime(const LocalTime& t, char between, const char* after) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d%s", t.year, t.month, t.day,
                  between, t.hour, t.minute, t.second, after);
    return buf;
}

}  // namespace

std::string FormatLogTime(const LocalTime& t) {
    return FormatTime(t, ' ', "");
}

std::string FormatUtcTime(const LocalTime& t) {
    return FormatTime(t, 'T', "Z");
}

}  // namespace vexo
