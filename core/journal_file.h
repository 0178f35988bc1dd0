#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal.h"

// The files' journal, "vexojournal.csv" beside vexo.ini: a header line, then one entry per
// line in the ANSI code page, fields separated by semicolons, so that Excel opens it as it is.
namespace vexo::journal {

std::string JournalPath();  // data folder + "vexojournal.csv"

inline constexpr std::string_view kFileHeader =
    "Folge;Art;Nummer;Zähler;Bereich;Zeit;Zeit UTC;Anwendung;Benutzer;Computer;Grund;Bezug;"
    "Prüfsumme";

// The entry as the file keeps it: texts through the code page and back, line breaks as
// blanks. Hash this, so that the hash covers exactly what reads back.
Entry AsStored(Entry entry);

// One line in the file's code page, with CR LF.
std::string FileLine(const Entry& entry);

// The line's layout, written and read here alone: the fields in the order of Entry, texts
// quoted, then the period, an e-invoice's file and checksum, its hybrid PDF's, and the input's
// checksum of a number drawn for an e-invoice, each only when set, and the hash last.
// AppendFileLine appends the line (UTF-8, no line break); PlaceFileFields puts a line's fields (as
// they stand, unquoted) in their places: false when their count or the optional fields' form is not
// an entry's.
inline constexpr size_t kMaxFileFields = 18;
void AppendFileLine(std::string& out, const EntryFields& fields, std::string_view hash);
bool PlaceFileFields(const std::string_view* fields, size_t count, EntryFields& out,
                     std::string_view& hash);

// The entry of one line (UTF-8, without its line break); nullopt when it is no entry line.
std::optional<Entry> ParseLine(std::string_view line);

// The entry fields of a line's bytes as read from the file (code page).
std::optional<Entry> ParseFileLine(std::string_view bytes);

// The entries of `kind` among the file's bytes: only the lines that name the kind are parsed.
std::vector<Entry> FileEntriesOfKind(std::string_view bytes, Kind kind);

// Every line of the file's bytes after the header: its offset and its text without the line
// break. A last line without line break is reported as such (`torn`).
struct Line {
    uint64_t offset = 0;
    std::string_view text;
};
struct Lines {
    std::vector<Line> lines;
    bool has_header = false;
    bool torn = false;  // the last line has no line break
};
Lines SplitLines(std::string_view bytes, uint64_t base = 0, bool expect_header = true);

// "yyyy-mm-dd hh:nn:ss" and "yyyy-mm-ddThh:nn:ssZ" back into a time; nullopt otherwise.
std::optional<LocalTime> ParseTime(std::string_view text);
std::optional<LocalTime> ParseUtcTime(std::string_view text);

}  // namespace vexo::journal
