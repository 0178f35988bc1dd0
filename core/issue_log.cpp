#include "issue_log.h"

#include <cstdio>

#include "data_lock.h"
#include "error.h"
#include "files.h"
#include "log_line.h"
#include "settings.h"
#include "text.h"

namespace vexo {

std::string LogPath() {
    return GetDataFolder() + "vexolog.csv";
}

std::string FormatLogLine(const std::string& number, const LocalTime& time,
                          const std::string& application, const std::string& user) {
    std::string line;
    AppendLogLine(line, number, FormatLogTime(time), application, user);
    return line;
}

std::string GetLogonUserName() {
    return CurrentPlatform().LogonUserName();
}

std::string NotWritableMessage(std::string_view name, const std::string& path) {
    return "In das " + std::string(name) + " " + path +
           " kann nicht geschrieben werden. Es wurde keine Nummer vergeben.";
}

void OpenForIssue(files::AppendFile& file, const std::string& path, std::string_view header,
                  FileWrite kind, std::string_view name) {
    switch (file.Open(path, header, kind)) {
        case files::AppendFile::Result::Opened: return;
        case files::AppendFile::Result::InUse:
            throw Error("Das " + std::string(name) + " " + path +
                        " ist in einem anderen Programm geöffnet (etwa in Excel) und kann nicht "
                        "beschrieben werden. Schließen Sie es dort und versuchen Sie es erneut. "
                        "Es wurde keine Nummer vergeben.");
        case files::AppendFile::Result::Failed: break;
    }
    throw Error(NotWritableMessage(name, path));
}

void OpenIssueLog(files::AppendFile& log) {
    OpenForIssue(log, LogPath(), std::string(kLogHeader) + "\r\n", FileWrite::LogLine, "Logfile");
}

std::string IssueLogBytes(const std::string& number, const std::string& application,
                          const LocalTime& time) {
    return ToAnsi(FormatLogLine(number, time, application, GetLogonUserName()) + "\r\n");
}

std::string LogWriteFailure() {
    return "In das Logfile " + LogPath() + " kann nicht geschrieben werden";
}

void AppendIssueLog(const std::string& number, const std::string& application,
                    const LocalTime& time) {
    DataLock lock;
    files::AppendFile log;
    OpenIssueLog(log);
    if (!log.Write(IssueLogBytes(number, application, time))) throw Error(LogWriteFailure());
}

LogRecord ParseLogLine(std::string_view line) {
    std::string fields[4];
    size_t i = 0;
    for (std::string& field : fields) field = LogFieldText(NextLogField(line, i));
    return {fields[0], fields[1], fields[2], fields[3]};
}

std::vector<LogRecord> ParseLog(std::string_view text) {
    std::vector<LogRecord> records;
    size_t start = 0;
    bool header = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!header && !line.empty()) records.push_back(ParseLogLine(line));
        // The header is the first line only when it is one; a log created empty has none.
        if (header && line.rfind(kLogHeaderStart, 0) != 0 && !line.empty())
            records.push_back(ParseLogLine(line));
        header = false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return records;
}

std::vector<LogRecord> ReadIssueLog() {
    std::string path = LogPath();
    std::string bytes;
    if (files::ReadAll(path, bytes) == files::ReadResult::Failed)
        throw Error(path + " kann nicht gelesen werden");
    return ParseLog(FromAnsi(bytes));
}

}  // namespace vexo
