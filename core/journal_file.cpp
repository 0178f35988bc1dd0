#include "journal_file.h"

#include <algorithm>
#include <cstdlib>

#include "files.h"
#include "settings.h"
#include "text.h"

namespace vexo::journal {
namespace {

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string Stored(const std::string& text) {
    return FromAnsi(ToAnsi(OneLine(text)));
}

bool ParseInt64(std::string_view text, int64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    int64_t v = 0;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

// Splits at semicolons outside double quotes; quoted fields lose their quotes.
std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    size_t i = 0;
    for (;;) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            size_t length = Unquote(line.substr(i), field);
            i = length == std::string_view::npos ? line.size() : i + length;
            size_t semi = line.find(';', i);
            i = semi == std::string_view::npos ? line.size() + 1 : semi + 1;
        } else {
            size_t semi = line.find(';', i);
            size_t end = semi == std::string_view::npos ? line.size() : semi;
            field.assign(line.substr(i, end - i));
            i = end + 1;
        }
        fields.push_back(std::move(field));
        if (i > line.size()) break;
    }
    return fields;
}

bool TwoDigits(std::string_view t, size_t at, int& value) {
    if (t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9') return false;
    value = (t[at] - '0') * 10 + (t[at + 1] - '0');
    return true;
}

std::optional<LocalTime> ParseTimeWith(std::string_view t, char between, bool zulu) {
    if (t.size() != (zulu ? 20u : 19u) || t[4] != '-' || t[7] != '-' || t[10] != between ||
        t[13] != ':' || t[16] != ':' || (zulu && t[19] != 'Z'))
        return std::nullopt;
    LocalTime time;
    int century = 0, year = 0;
    if (!TwoDigits(t, 0, century) || !TwoDigits(t, 2, year) || !TwoDigits(t, 5, time.month) ||
        !TwoDigits(t, 8, time.day) || !TwoDigits(t, 11, time.hour) ||
        !TwoDigits(t, 14, time.minute) || !TwoDigits(t, 17, time.second))
        return std::nullopt;
    time.year = century * 100 + year;
    return time;
}

}  // namespace

std::string JournalPath() {
    return GetDataFolder() + "vexojournal.csv";
}

Entry AsStored(Entry e) {
    e.number = Stored(e.number);
    e.range = Stored(e.range);
    e.application = Stored(e.application);
    e.user = Stored(e.user);
    e.machine = Stored(e.machine);
    e.reason = Stored(e.reason);
    e.period = Stored(e.period);
    e.file = Stored(e.file);
    e.pdf_file = Stored(e.pdf_file);
    return e;
}

std::string FileLine(const Entry& e) {
    std::string line =
        std::to_string(e.sequence) + ";" + Quote(KindText(e.kind)) + ";" +
        Quote(OneLine(e.number)) + ";" + std::to_string(e.counter) + ";" + Quote(OneLine(e.range)) +
        ";" + FormatLogTime(e.local_time) + ";" + FormatUtcTime(e.utc_time) + ";" +
        Quote(OneLine(e.application)) + ";" + Quote(OneLine(e.user)) + ";" +
        Quote(OneLine(e.machine)) + ";" + Quote(OneLine(e.reason)) + ";" +
        std::to_string(e.refers_to) + ";" +
        (e.period.empty() ? "" : Quote(OneLine(e.period)) + ";") +
        (e.file.empty() ? "" : Quote(OneLine(e.file)) + ";" + e.file_sha256 + ";") +
        (e.pdf_file.empty() ? "" : Quote(OneLine(e.pdf_file)) + ";" + e.pdf_sha256 + ";") + e.hash;
    return ToAnsi(line) + "\r\n";
}

std::optional<Entry> ParseLine(std::string_view line) {
    std::vector<std::string> f = Fields(line);
    // A range's period stands before the hash, after it an e-invoice's file and checksum, then
    // its PDF's; entries with none have 13 fields. The period is one field, the others two, so
    // the count tells them apart: 17 and 18 carry a PDF.
    if (f.size() < 13 || f.size() > 18) return std::nullopt;
    Entry e;
    if (f.size() >= 17) {
        if (f[f.size() - 3].empty() || f[f.size() - 2].size() != 64) return std::nullopt;
        e.pdf_file = std::move(f[f.size() - 3]);
        e.pdf_sha256 = std::move(f[f.size() - 2]);
        f.erase(f.end() - 3, f.end() - 1);
    }
    if (f.size() >= 15) {
        if (f[f.size() - 3].empty() || f[f.size() - 2].size() != 64) return std::nullopt;
        e.file = std::move(f[f.size() - 3]);
        e.file_sha256 = std::move(f[f.size() - 2]);
        f.erase(f.end() - 3, f.end() - 1);
    }
    if (f.size() == 14) {
        if (f[12].empty()) return std::nullopt;
        e.period = std::move(f[12]);
        f.erase(f.begin() + 12);
    }
    auto kind = KindOfText(f[1]);
    auto local = ParseTime(f[5]);
    auto utc = ParseUtcTime(f[6]);
    if (!ParseInt64(f[0], e.sequence) || !kind || !ParseInt64(f[3], e.counter) || !local || !utc ||
        !ParseInt64(f[11], e.refers_to) || f[12].size() != 64)
        return std::nullopt;
    e.kind = *kind;
    e.number = std::move(f[2]);
    e.range = std::move(f[4]);
    e.local_time = *local;
    e.utc_time = *utc;
    e.application = std::move(f[7]);
    e.user = std::move(f[8]);
    e.machine = std::move(f[9]);
    e.reason = std::move(f[10]);
    e.hash = std::move(f[12]);
    return e;
}

std::optional<Entry> ParseFileLine(std::string_view bytes) {
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    // Most lines are plain ASCII, which every code page keeps as it is.
    bool ascii = std::all_of(bytes.begin(), bytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ParseLine(ascii ? bytes : std::string_view(FromAnsi(bytes)));
}

Lines SplitLines(std::string_view bytes, uint64_t base, bool expect_header) {
    Lines result;
    size_t start = 0;
    bool first = expect_header;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string_view line = bytes.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) result.torn = true;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first && line.rfind("Folge;", 0) == 0) {
            result.has_header = true;
        } else if (!(line.empty() && end == std::string_view::npos)) {
            result.lines.push_back({base + start, line});
        }
        first = false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return result;
}

std::optional<LocalTime> ParseTime(std::string_view text) {
    return ParseTimeWith(text, ' ', false);
}

std::optional<LocalTime> ParseUtcTime(std::string_view text) {
    return ParseTimeWith(text, 'T', true);
}

}  // namespace vexo::journal
