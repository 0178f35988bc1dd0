#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "platform.h"
#include "time_text.h"

namespace vexo {

inline constexpr std::string_view kLogHeader = "VEXO:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255";
// A first line that starts so is the header; a log created empty has none.
inline constexpr std::string_view kLogHeaderStart = kLogHeader.substr(0, 5);

std::string LogPath();  // data folder + "vexolog.csv"

// One data line without its CR LF (AppendLogLine).
std::string FormatLogLine(const std::string& number, const LocalTime& time,
                          const std::string& application, const std::string& user);

// Opens the log for appending, creating it with its header when missing. Call under the data
// lock. Throws vexo::Error when it cannot be opened, for instance while another program holds
// it without write sharing.
void OpenIssueLog(files::AppendFile& log);

// Opens one of the issue's files (the log, the journal: `name` "Logfile", "Journal") for
// appending as AppendFile::Open does, or throws the one refusal of each kind: held by another
// program, or not writable; no number was issued then.
void OpenForIssue(files::AppendFile& file, const std::string& path, std::string_view header,
                  FileWrite kind, std::string_view name);
// "In das <name> <path> kann nicht geschrieben werden. Es wurde keine Nummer vergeben."
std::string NotWritableMessage(std::string_view name, const std::string& path);

// The whole log line for one issued number, in the code page of the file, with CR LF.
std::string IssueLogBytes(const std::string& number, const std::string& application,
                          const LocalTime& time);

// The message for a log line that could not be written.
std::string LogWriteFailure();

// Appends the line for one issued number with one flushed write under the data lock; creates
// the log with its header first. Throws vexo::Error when the log cannot be written.
void AppendIssueLog(const std::string& number, const std::string& application,
                    const LocalTime& time);

std::string GetLogonUserName();

struct LogRecord {
    std::string number;
    std::string time;  // as written, "yyyy-mm-dd hh:nn:ss"
    std::string application;
    std::string user;
};

// Fields of one data line (UTF-8). Tolerant: missing fields stay empty, an unterminated quote
// runs to the end of the line.
LogRecord ParseLogLine(std::string_view line);

// The data lines of a whole log file's text (ANSI already decoded), header skipped.
std::vector<LogRecord> ParseLog(std::string_view text);

// The log as it is now; empty when there is none. Never writes.
std::vector<LogRecord> ReadIssueLog();

}  // namespace vexo
