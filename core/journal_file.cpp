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

void AppendFileLine(std::string& out, const EntryFields& f, std::string_view hash) {
    auto field = [&out](std::string_view value) {
        out += value;
        out += ';';
    };
    auto text = [&out](std::string_view value) {
        AppendQuoted(out, value);
        out += ';';
    };
    field(f.sequence);
    text(f.kind);
    text(f.number);
    field(f.counter);
    text(f.range);
    field(f.local_time);
    field(f.utc_time);
    text(f.application);
    text(f.user);
    text(f.machine);
    text(f.reason);
    field(f.refers_to);
    if (!f.period.empty()) text(f.period);
    if (!f.file.empty()) {
        text(f.file);
        field(f.file_sha256);
    }
    if (!f.pdf_file.empty()) {
        text(f.pdf_file);
        field(f.pdf_sha256);
    }
    if (!f.input_sha256.empty()) field(f.input_sha256);
    out += hash;
}

bool PlaceFileFields(const std::string_view* f, size_t n, EntryFields& out,
                     std::string_view& hash) {
    // Entries with neither a period nor a file have 13 fields. The period is one field, an
    // e-invoice's file and checksum two, its hybrid PDF's two more: the count tells them apart.
    // Only a number drawn for an e-invoice carries its input's checksum, one field of 64 hex
    // digits, which no period is; an entry with files ("E-Rechnung", "Eingang") never does.
    if (n < 13 || n > kMaxFileFields) return false;
    out = EntryFields{f[0], f[1],  f[2],  f[3], f[4], f[5], f[6], f[7], f[8],
                      f[9], f[10], f[11], {},   {},   {},   {},   {},   {}};
    auto hex64 = [](std::string_view t) {
        return t.size() == 64 && t.find_first_not_of("0123456789abcdef") == std::string_view::npos;
    };
    size_t at = 12;
    if (f[1] != KindText(Kind::EInvoice) && f[1] != KindText(Kind::Incoming)) {
        if (n > 15) return false;
        if (n >= 14 && !hex64(f[at])) {
            if (f[at].empty()) return false;
            out.period = f[at++];
        }
        if (at + 1 < n) {
            if (!hex64(f[at])) return false;
            out.input_sha256 = f[at++];
        }
        if (at + 1 != n) return false;
        hash = f[at];
        return hash.size() == 64;
    }
    if (n % 2 == 0) {
        if (f[at].empty()) return false;
        out.period = f[at++];
    }
    if (n >= 15) {
        if (f[at].empty() || f[at + 1].size() != 64) return false;
        out.file = f[at];
        out.file_sha256 = f[at + 1];
        at += 2;
    }
    if (n >= 17) {
        if (f[at].empty() || f[at + 1].size() != 64) return false;
        out.pdf_file = f[at];
        out.pdf_sha256 = f[at + 1];
        at += 2;
    }
    hash = f[at];
    return hash.size() == 64;
}

std::string FileLine(const Entry& e) {
    Entry one = e;
    for (std::string* text : {&one.number, &one.range, &one.application, &one.user, &one.machine,
                              &one.reason, &one.period, &one.file, &one.pdf_file})
        *text = OneLine(std::move(*text));
    std::string line;
    WithFields(one, [&](const EntryFields& f) { AppendFileLine(line, f, e.hash); });
    return ToAnsi(line) + "\r\n";
}

std::optional<Entry> ParseLine(std::string_view line) {
    std::vector<std::string> texts = Fields(line);
    if (texts.size() > kMaxFileFields) return std::nullopt;
    std::string_view f[kMaxFileFields];
    std::copy(texts.begin(), texts.end(), f);
    EntryFields fields;
    std::string_view hash;
    if (!PlaceFileFields(f, texts.size(), fields, hash)) return std::nullopt;
    Entry e;
    auto kind = KindOfText(fields.kind);
    auto local = ParseTime(fields.local_time);
    auto utc = ParseUtcTime(fields.utc_time);
    if (!ParseInt64(fields.sequence, e.sequence) || !kind ||
        !ParseInt64(fields.counter, e.counter) || !local || !utc ||
        !ParseInt64(fields.refers_to, e.refers_to))
        return std::nullopt;
    e.kind = *kind;
    e.number = fields.number;
    e.range = fields.range;
    e.local_time = *local;
    e.utc_time = *utc;
    e.application = fields.application;
    e.user = fields.user;
    e.machine = fields.machine;
    e.reason = fields.reason;
    e.period = fields.period;
    e.file = fields.file;
    e.file_sha256 = fields.file_sha256;
    e.pdf_file = fields.pdf_file;
    e.pdf_sha256 = fields.pdf_sha256;
    e.input_sha256 = fields.input_sha256;
    e.hash = hash;
    return e;
}

std::optional<Entry> ParseFileLine(std::string_view bytes) {
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    // Most lines are plain ASCII, which every code page keeps as it is.
    bool ascii = std::all_of(bytes.begin(), bytes.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ParseLine(ascii ? bytes : std::string_view(FromAnsi(bytes)));
}

std::vector<Entry> FileEntriesOfKind(std::string_view bytes, Kind kind) {
    // The kind stands quoted in the second field.
    const std::string marker = ";\"" + ToAnsi(std::string(KindText(kind))) + "\";";
    std::vector<Entry> entries;
    for (size_t at = bytes.find(marker); at != std::string_view::npos;) {
        size_t begin = bytes.rfind('\n', at);
        begin = begin == std::string_view::npos ? 0 : begin + 1;
        size_t end = bytes.find('\n', at);
        auto e =
            ParseFileLine(bytes.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (e && e->kind == kind) entries.push_back(std::move(*e));
        // Each line once, though its other fields may hold the text too.
        at = end == std::string_view::npos ? end : bytes.find(marker, end);
    }
    return entries;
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
