#pragma once

// One line of vexolog.csv: the one writer of its format, and its fields read in place, the
// one reader, for the core's records and for the log viewer's table alike.
#include <cstddef>
#include <string>
#include <string_view>

#include "text.h"

namespace vexo {

// A field as it stands in the line: the text between its quotes with doubled quotes still
// doubled, or the unquoted text without trailing blanks, which is shown as it is.
struct LogField {
    std::string_view text;
    bool quoted = false;
};

// The separator after each field.
inline constexpr char kLogFieldSeparator = ';';

// Appends one data line without its CR LF: the four fields, each followed by "; ", the texts
// quoted, the time ("yyyy-mm-dd hh:nn:ss") as it stands. The writer and the check's
// reading of the journal both put the line together here.
inline void AppendLogLine(std::string& out, std::string_view number, std::string_view time,
                          std::string_view application, std::string_view user) {
    AppendQuoted(out, number);
    out += kLogFieldSeparator;
    out += ' ';
    out += time;
    out += kLogFieldSeparator;
    out += ' ';
    AppendQuoted(out, application);
    out += kLogFieldSeparator;
    out += ' ';
    AppendQuoted(out, user);
    out += kLogFieldSeparator;
    out += ' ';
}

// The next field of `line` from `i` on; `i` moves past the field's separator. Tolerant: a
// missing field is empty, an unterminated quote runs to the end of the line.
inline LogField NextLogField(std::string_view line, size_t& i) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t begin = i, end;
    bool quoted = i < line.size() && line[i] == '"';
    if (quoted) {
        begin = ++i;
        for (;; ++i) {
            if (i >= line.size()) {
                end = i;
                break;
            }
            if (line[i] != '"') continue;
            if (i + 1 < line.size() && line[i + 1] == '"') {
                ++i;
                continue;
            }
            end = i++;
            break;
        }
        size_t separator = line.find(kLogFieldSeparator, i);
        i = separator == std::string_view::npos ? line.size() : separator + 1;
    } else {
        size_t separator = line.find(kLogFieldSeparator, i);
        end = separator == std::string_view::npos ? line.size() : separator;
        i = separator == std::string_view::npos ? line.size() : separator + 1;
        while (end > begin && line[end - 1] == ' ') --end;
    }
    return {line.substr(begin, end - begin), quoted};
}

// From one shown character of `f` to the next: a doubled quote of a quoted field is one.
inline size_t LogFieldStep(const LogField& f, size_t i) {
    return f.quoted && f.text[i] == '"' && i + 1 < f.text.size() && f.text[i + 1] == '"' ? i + 2
                                                                                         : i + 1;
}

// The field's shown text.
inline std::string LogFieldText(const LogField& f) {
    std::string out;
    out.reserve(f.text.size());
    for (size_t i = 0; i < f.text.size(); i = LogFieldStep(f, i)) out += f.text[i];
    return out;
}

}  // namespace vexo
