#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "issue_log.h"
#include "journal.h"

namespace vexo::journal {

// Reads a whole journal (the file's bytes) and the log beside it: chain, duplicates, gaps and
// log lines that differ. `log_bytes` empty: no log to compare. Long files are read by as many
// threads as the processor has, or `threads` when given.
CheckReport CheckJournalBytes(std::string_view journal_bytes, std::string_view log_bytes,
                              size_t threads = 0);

// The same of the files in the data folder. Throws vexo::Error when the journal cannot be read.
CheckReport CheckFileJournal();

// The entries of a journal's bytes that read as entries, in order (for the export).
std::vector<Entry> ReadEntries(std::string_view journal_bytes);

// The report for people (German, one finding a line) and as a table (CSV, semicolons, German
// headers): the same findings.
std::string FormatReport(const CheckReport& report);
std::string FormatReportCsv(const CheckReport& report);

std::string_view GapReasonText(GapReason reason);

}  // namespace vexo::journal
