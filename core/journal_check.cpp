#include "journal_check.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "error.h"
#include "file_journal.h"
#include "files.h"
#include "journal_file.h"
#include "journal_index.h"
#include "text.h"

namespace vexo::journal {
namespace {

bool Issues(Kind k) {
    return k == Kind::Issued || k == Kind::NotPlaced || k == Kind::TakenOver;
}

// The check's own prints of texts (not stored anywhere): the library's fast string hash.
uint64_t Fnv(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// Whether `digest` is what the 64 lowercase hex digits say.
bool DigestIs(const Sha256::Digest& digest, std::string_view hex) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < digest.size(); ++i)
        if (hex[2 * i] != kDigits[digest[i] >> 4] || hex[2 * i + 1] != kDigits[digest[i] & 15])
            return false;
    return true;
}

// What the check keeps of one line: enough for counts, gaps, duplicates and the log, without
// holding a million entries' texts.
struct Record {
    bool parsed = false;
    std::string broken;  // why the chain fails here; empty when it holds
    Kind kind = Kind::Issued;
    int64_t counter = 0;
    int64_t sequence = 0;
    std::string range;
    std::string period;
    uint64_t number_print = 0;
    uint64_t log_print = 0;  // of the log line the entry stands for
};

// The common line (ASCII, no doubled quotes) verified without building an entry: the fields
// as they stand, the canonical text put together in `buffer`. False when the line needs the
// full reading (which then decides).
bool VerifyPlainLine(std::string_view line, int64_t sequence, std::string_view previous, Record& r,
                     std::string& buffer) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view f[13];
    size_t n = 0, i = 0;
    while (n < 13) {
        if (i < line.size() && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            if (close + 1 < line.size() && line[close + 1] != ';') return false;  // "" inside
            f[n++] = line.substr(i + 1, close - i - 1);
            i = close + 2;
        } else {
            size_t semi = line.find(';', i);
            f[n++] = line.substr(i, semi == std::string_view::npos ? semi : semi - i);
            i = semi == std::string_view::npos ? line.size() + 1 : semi + 1;
        }
        if (i > line.size()) break;
    }
    if (n != 13 || i <= line.size() || f[12].size() != 64) return false;
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
    auto kind = KindOfText(f[1]);
    int64_t numbers[3] = {};
    const std::string_view* integer_fields[3] = {&f[0], &f[3], &f[11]};
    for (int k = 0; k < 3; ++k) {
        std::string_view t = *integer_fields[k];
        if (t.empty() || t.size() > 18 || (t.size() > 1 && t[0] == '0')) return false;
        for (char c : t) {
            if (c < '0' || c > '9') return false;
            numbers[k] = numbers[k] * 10 + (c - '0');
        }
    }
    if (!kind || !ParseTime(f[5]) || !ParseUtcTime(f[6])) return false;
    buffer.clear();
    for (size_t k = 0; k < 12; ++k) {
        char digits[20];
        char* end = digits + sizeof digits;
        char* d = end;
        for (size_t v = f[k].size(); d == end || v > 0; v /= 10)
            *--d = static_cast<char>('0' + v % 10);
        buffer.append(d, end);
        buffer += ':';
        buffer += f[k];
        buffer += ';';
    }
    Sha256 sha;
    sha.Update(previous);
    sha.Update("\n");
    sha.Update(buffer);
    if (numbers[0] != sequence)
        r.broken =
            numbers[0] > sequence
                ? "fehlt (es folgt Eintrag " + std::to_string(numbers[0]) + ")"
                : "steht an falscher Stelle (gelesen: Eintrag " + std::to_string(numbers[0]) + ")";
    else if (!DigestIs(sha.Finish(), f[12]))
        r.broken = "wurde geändert (Prüfsumme stimmt nicht)";
    r.parsed = true;
    r.kind = *kind;
    r.counter = numbers[1];
    r.sequence = numbers[0];
    r.range.assign(f[4]);
    r.number_print = Fnv(f[2]);
    if (r.kind == Kind::Issued || r.kind == Kind::TakenOver) {
        buffer.clear();
        buffer += '"';
        buffer += f[2];
        buffer += "\"; ";
        buffer += f[5];
        buffer += "; \"";
        buffer += f[7];
        buffer += "\"; \"";
        buffer += f[8];
        buffer += "\"; ";
        r.log_print = Fnv(buffer);
    }
    return true;
}

// Parses and verifies lines [first, last) against the hash stored on the line before each.
void VerifyLines(const std::vector<Line>& lines, size_t first, size_t last,
                 std::vector<Record>& out) {
    std::string buffer;
    for (size_t i = first; i < last; ++i) {
        Record& r = out[i];
        std::string_view previous = kFirstPreviousHash;
        if (i > 0) {
            std::string_view before = lines[i - 1].text;
            if (!before.empty() && before.back() == '\r') before.remove_suffix(1);
            previous = before.size() >= 64 ? before.substr(before.size() - 64) : "";
        }
        if (VerifyPlainLine(lines[i].text, static_cast<int64_t>(i) + 1, previous, r, buffer))
            continue;
        Entry e;
        auto what =
            VerifyLine(lines[i].text, static_cast<int64_t>(i) + 1, std::string(previous), e);
        r.parsed = !what || *what != "ist keine lesbare Zeile";
        if (what) r.broken = *what;
        if (!r.parsed) continue;
        r.kind = e.kind;
        r.counter = e.counter;
        r.sequence = e.sequence;
        r.range = std::move(e.range);
        r.period = std::move(e.period);
        r.number_print = Fnv(e.number);
        if (e.kind == Kind::Issued || e.kind == Kind::TakenOver) r.log_print = Fnv(LogLineOf(e));
    }
}

struct RangeState {
    int64_t next = 0;  // the counter after the last issued; 0 before the first
    bool set = false;  // a counter set since the last issue
};

std::string_view WithoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Walks the journal's log entries and the log's lines side by side; a line missing on one
// side is found by looking one ahead on the other.
void CompareLog(const std::vector<Line>& lines, const std::vector<Record>& records,
                std::string_view log_bytes, CheckReport& r) {
    struct Logged {
        size_t line;
        uint64_t print;
    };
    std::vector<Logged> logged;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].parsed && records[i].log_print) logged.push_back({i, records[i].log_print});
    struct LogLine {
        int64_t number;  // 1-based line of vexolog.csv
        std::string_view text;
        uint64_t print;
    };
    std::vector<LogLine> log;
    int64_t number = 0;
    for (size_t start = 0; start < log_bytes.size();) {
        size_t end = log_bytes.find('\n', start);
        std::string_view line = WithoutCr(log_bytes.substr(start, end - start));
        ++number;
        bool header = number == 1 && line.rfind("VEXO:", 0) == 0;
        if (!header && !line.empty()) log.push_back({number, line, Fnv(FromAnsi(line))});
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    auto entry = [&](size_t j) { return *ParseFileLine(lines[logged[j].line].text); };
    auto number_of = [](std::string_view line) { return ParseLogLine(FromAnsi(line)).number; };
    size_t i = 0, j = 0;
    while (i < log.size() || j < logged.size()) {
        if (i < log.size() && j < logged.size() && log[i].print == logged[j].print) {
            ++i, ++j;
        } else if (j < logged.size() &&
                   (i == log.size() ||
                    (j + 1 < logged.size() && log[i].print == logged[j + 1].print))) {
            Entry e = entry(j);
            r.log_differences.push_back(
                {0, e.sequence, "Zeile für " + e.number + " fehlt im Logfile"});
            ++j;
        } else if (j == logged.size() ||
                   (i + 1 < log.size() && log[i + 1].print == logged[j].print)) {
            r.log_differences.push_back(
                {log[i].number, 0, "Zeile " + number_of(log[i].text) + " steht nicht im Journal"});
            ++i;
        } else {
            Entry e = entry(j);
            r.log_differences.push_back({log[i].number, e.sequence,
                                         "Zeile " + number_of(log[i].text) +
                                             " weicht vom Journal ab (dort: " + e.number + ", " +
                                             FormatTime(e.local_time) + ")"});
            ++i, ++j;
        }
    }
}

}  // namespace

std::vector<Entry> ReadEntries(std::string_view bytes) {
    std::vector<Entry> entries;
    for (const Line& line : SplitLines(bytes).lines)
        if (auto e = ParseFileLine(line.text)) entries.push_back(std::move(*e));
    return entries;
}

CheckReport CheckJournalBytes(std::string_view bytes, std::string_view log_bytes) {
    CheckReport r;
    Lines lines = SplitLines(bytes);
    std::vector<Record> records(lines.lines.size());
    // Each line carries its own hash, so the lines verify independently: in parallel.
    size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    if (records.size() < 10000) workers = 1;
    std::vector<std::thread> threads;
    size_t share = (records.size() + workers - 1) / workers;
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(VerifyLines, std::cref(lines.lines),
                             std::min(w * share, records.size()),
                             std::min((w + 1) * share, records.size()), std::ref(records));
    VerifyLines(lines.lines, 0, std::min(share, records.size()), records);
    for (std::thread& t : threads) t.join();

    // Counters run per range and, in a range that restarts, per period.
    using RangePeriod = std::pair<std::string, std::string>;
    std::map<RangePeriod, RangeState> ranges;
    RangeState* current = nullptr;  // the last entry's range: consecutive entries share one
    const RangePeriod* current_name = nullptr;
    std::vector<std::pair<uint64_t, size_t>> prints;  // of numbers issued, line
    prints.reserve(records.size());
    size_t first = records.size(), last = records.size();
    for (size_t i = 0; i < records.size(); ++i) {
        Record& e = records[i];
        if (!e.broken.empty() && !r.broken)
            r.broken = BrokenChain{static_cast<int64_t>(i) + 1, e.broken};
        if (!e.parsed) continue;
        ++r.entries;
        if (!current || current_name->first != e.range || current_name->second != e.period) {
            auto it = ranges.try_emplace(RangePeriod{e.range, e.period}).first;
            current = &it->second;
            current_name = &it->first;
        }
        RangeState& range = *current;
        switch (e.kind) {
            case Kind::Issued:
            case Kind::TakenOver: ++r.issued; break;
            case Kind::NotPlaced: ++r.not_placed; break;
            case Kind::Voided: ++r.voided; break;
            case Kind::CounterSet: ++r.counter_sets; break;
        }
        if (HoldsNumber(e.kind)) {
            if (first == records.size()) first = i;
            last = i;
        }
        if (e.kind == Kind::CounterSet) {
            range.set = true;
        } else if (Issues(e.kind)) {
            prints.push_back({e.number_print, i});
            if (e.counter > 0) {
                if (range.next > 0 && e.counter > range.next)
                    r.gaps.push_back({e.range, range.next, e.counter - 1,
                                      range.set ? GapReason::CounterSet : GapReason::Unexplained,
                                      e.period});
                range.next = e.counter + 1;
                range.set = false;
            }
            if (e.kind == Kind::NotPlaced)
                r.gaps.push_back({e.range, e.counter, e.counter, GapReason::NotPlaced, e.period});
        } else if (e.kind == Kind::Voided) {
            r.gaps.push_back({e.range, e.counter, e.counter, GapReason::Voided, e.period});
        }
    }
    for (const auto& [key, state] : ranges)
        if (r.ranges.empty() || r.ranges.back() != key.first) r.ranges.push_back(key.first);
    if (first < records.size()) r.first_number = ParseFileLine(lines.lines[first].text)->number;
    if (last < records.size()) r.last_number = ParseFileLine(lines.lines[last].text)->number;

    // Duplicates: equal prints sorted together, then the texts compared.
    std::sort(prints.begin(), prints.end());
    for (size_t i = 0; i < prints.size();) {
        size_t end = i + 1;
        while (end < prints.size() && prints[end].first == prints[i].first) ++end;
        if (end - i > 1) {
            std::map<std::string, std::vector<int64_t>> same;
            for (size_t k = i; k < end; ++k) {
                Entry e = *ParseFileLine(lines.lines[prints[k].second].text);
                same[e.number].push_back(e.sequence);
            }
            for (auto& [number, sequences] : same)
                if (sequences.size() > 1) r.duplicates.push_back({number, sequences});
        }
        i = end;
    }
    std::sort(r.duplicates.begin(), r.duplicates.end(),
              [](const Duplicate& a, const Duplicate& b) { return a.sequences < b.sequences; });
    if (!log_bytes.empty()) CompareLog(lines.lines, records, log_bytes, r);
    return r;
}

CheckReport CheckFileJournal() {
    std::string path = JournalPath(), bytes, log;
    if (files::ReadAll(path, bytes) == files::ReadResult::Failed)
        throw Error("Das Journal " + path + " kann nicht gelesen werden.");
    files::ReadAll(LogPath(), log);
    return CheckJournalBytes(bytes, log);
}

std::string_view GapReasonText(GapReason reason) {
    switch (reason) {
        case GapReason::Unexplained: return "nicht erklärt";
        case GapReason::Voided: return "storniert";
        case GapReason::NotPlaced: return "nicht eingefügt";
        case GapReason::CounterSet: return "Zähler gesetzt";
    }
    return "";
}

namespace {

std::string Counters(const Gap& g) {
    return g.first_counter == g.last_counter
               ? std::to_string(g.first_counter)
               : std::to_string(g.first_counter) + " bis " + std::to_string(g.last_counter);
}

std::string RangeOf(const Gap& g) {
    return g.period.empty() ? g.range : g.range + " " + g.period;
}

std::string Join(const std::vector<int64_t>& values) {
    std::string out;
    for (int64_t v : values) out += (out.empty() ? "" : ", ") + std::to_string(v);
    return out;
}

}  // namespace

std::string FormatReport(const CheckReport& r) {
    std::string ranges;
    for (const std::string& name : r.ranges) ranges += (ranges.empty() ? "" : ", ") + name;
    int64_t unexplained = std::count_if(r.gaps.begin(), r.gaps.end(), [](const Gap& g) {
        return g.reason == GapReason::Unexplained;
    });
    std::string out = "Einträge: " + std::to_string(r.entries) + " (vergeben " +
                      std::to_string(r.issued) + ", storniert " + std::to_string(r.voided) +
                      ", nicht eingefügt " + std::to_string(r.not_placed) + ", Zähler gesetzt " +
                      std::to_string(r.counter_sets) + ")\n";
    out += "Bereiche: " + (ranges.empty() ? std::string("(keine)") : ranges) + "\n";
    out += "Erste Nummer: " + r.first_number + "\nLetzte Nummer: " + r.last_number + "\n";
    out += r.broken ? "Kette: unterbrochen bei Eintrag " + std::to_string(r.broken->sequence) +
                          ": " + r.broken->what + "\n"
                    : std::string("Kette: unversehrt\n");
    out += "Doppelt vergeben: " + std::to_string(r.duplicates.size()) + "\n";
    for (const Duplicate& d : r.duplicates)
        out += "  " + d.number + " in den Einträgen " + Join(d.sequences) + "\n";
    out += "Lücken: " + std::to_string(r.gaps.size()) + ", davon nicht erklärt " +
           std::to_string(unexplained) + "\n";
    for (const Gap& g : r.gaps)
        out += "  " + RangeOf(g) + " Zähler " + Counters(g) + ": " +
               std::string(GapReasonText(g.reason)) + "\n";
    out += "Abweichungen im Logfile: " + std::to_string(r.log_differences.size()) + "\n";
    for (const LogDifference& d : r.log_differences)
        out += "  " + (d.log_line > 0 ? "Zeile " + std::to_string(d.log_line) + ": " : "") +
               d.what + (d.sequence > 0 ? " (Eintrag " + std::to_string(d.sequence) + ")" : "") +
               "\n";
    out += r.Passed() ? "Ergebnis: in Ordnung\n" : "Ergebnis: NICHT in Ordnung\n";
    return out;
}

std::string FormatReportCsv(const CheckReport& r) {
    std::string out = "Befund;Eintrag;Zeile;Bereich;Nummer;Zähler von;Zähler bis;Erklärung\r\n";
    auto row = [&out](std::string_view finding, int64_t sequence, int64_t line,
                      const std::string& range, const std::string& number, std::string from,
                      std::string to, const std::string& note) {
        out += std::string(finding) + ";" + (sequence > 0 ? std::to_string(sequence) : "") + ";" +
               (line > 0 ? std::to_string(line) : "") + ";" + Quote(range) + ";" + Quote(number) +
               ";" + from + ";" + to + ";" + Quote(note) + "\r\n";
    };
    row("Einträge", r.entries, 0, "", "", "", "", "");
    for (const std::string& name : r.ranges) row("Bereich", 0, 0, name, "", "", "", "");
    if (r.broken) row("Kette unterbrochen", r.broken->sequence, 0, "", "", "", "", r.broken->what);
    for (const Duplicate& d : r.duplicates)
        for (int64_t s : d.sequences) row("Doppelt vergeben", s, 0, "", d.number, "", "", "");
    for (const Gap& g : r.gaps)
        row("Lücke", 0, 0, RangeOf(g), "", std::to_string(g.first_counter),
            std::to_string(g.last_counter), std::string(GapReasonText(g.reason)));
    for (const LogDifference& d : r.log_differences)
        row("Logfile weicht ab", d.sequence, d.log_line, "", "", "", "", d.what);
    row(r.Passed() ? "Ergebnis in Ordnung" : "Ergebnis nicht in Ordnung", 0, 0, "", "", "", "", "");
    return out;
}

}  // namespace vexo::journal
