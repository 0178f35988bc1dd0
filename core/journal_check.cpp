#include "journal_check.h"

#include <algorithm>
#include <map>
#include <set>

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

struct RangeState {
    int64_t next = 0;  // the counter after the last issued; 0 before the first
    bool set = false;  // a counter set since the last issue
};

void CompareLog(const std::vector<Entry>& logged, std::string_view log_bytes, CheckReport& r) {
    std::vector<LogRecord> records = ParseLog(FromAnsi(log_bytes));
    // The line number of record i: the header, when there is one, is line 1.
    const int64_t first_line = log_bytes.rfind("VEXO:", 0) == 0 ? 2 : 1;
    auto same = [](const LogRecord& rec, const Entry& e) {
        return rec.number == e.number && rec.time == FormatTime(e.local_time) &&
               rec.application == e.application && rec.user == e.user;
    };
    size_t i = 0, j = 0;
    while (i < records.size() || j < logged.size()) {
        if (i < records.size() && j < logged.size() && same(records[i], logged[j])) {
            ++i, ++j;
        } else if (j < logged.size() &&
                   (i == records.size() || (i + 0 < records.size() && j + 1 < logged.size() &&
                                            same(records[i], logged[j + 1])))) {
            r.log_differences.push_back(
                {0, logged[j].sequence, "Zeile für " + logged[j].number + " fehlt im Logfile"});
            ++j;
        } else if (i < records.size() &&
                   (j == logged.size() ||
                    (i + 1 < records.size() && same(records[i + 1], logged[j])))) {
            r.log_differences.push_back({first_line + static_cast<int64_t>(i), 0,
                                         "Zeile " + records[i].number + " steht nicht im Journal"});
            ++i;
        } else {
            r.log_differences.push_back({first_line + static_cast<int64_t>(i), logged[j].sequence,
                                         "Zeile " + records[i].number +
                                             " weicht vom Journal ab (dort: " + logged[j].number +
                                             ", " + FormatTime(logged[j].local_time) + ")"});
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
    std::string previous = kFirstPreviousHash;
    std::vector<std::pair<uint64_t, int64_t>> fingerprints;  // of issued numbers, sequence
    std::vector<std::string> numbers;                        // by fingerprint's second
    std::vector<Entry> logged;
    std::map<std::string, RangeState> ranges;
    fingerprints.reserve(lines.lines.size());
    int64_t sequence = 0;
    for (const Line& line : lines.lines) {
        Entry e;
        ++sequence;
        if (auto what = VerifyLine(line.text, sequence, previous, e)) {
            if (!r.broken) r.broken = BrokenChain{sequence, *what};
            if (!ParseFileLine(line.text)) continue;
        }
        previous = e.hash;
        ++r.entries;
        RangeState& range = ranges[e.range];
        switch (e.kind) {
            case Kind::Issued:
            case Kind::TakenOver: ++r.issued; break;
            case Kind::NotPlaced: ++r.not_placed; break;
            case Kind::Voided: ++r.voided; break;
            case Kind::CounterSet: ++r.counter_sets; break;
        }
        if (HoldsNumber(e.kind)) {
            if (r.first_number.empty()) r.first_number = e.number;
            r.last_number = e.number;
        }
        if (e.kind == Kind::CounterSet) {
            range.set = true;
        } else if (Issues(e.kind)) {
            fingerprints.push_back({JournalIndex::Fingerprint(e.number), e.sequence});
            numbers.push_back(e.number);
            if (e.counter > 0) {
                if (range.next > 0 && e.counter > range.next)
                    r.gaps.push_back({e.range, range.next, e.counter - 1,
                                      range.set ? GapReason::CounterSet : GapReason::Unexplained});
                range.next = e.counter + 1;
                range.set = false;
            }
            if (e.kind == Kind::NotPlaced)
                r.gaps.push_back({e.range, e.counter, e.counter, GapReason::NotPlaced});
            if (e.kind == Kind::Issued || e.kind == Kind::TakenOver) logged.push_back(std::move(e));
        } else if (e.kind == Kind::Voided) {
            r.gaps.push_back({e.range, e.counter, e.counter, GapReason::Voided});
        }
    }
    for (const auto& [name, state] : ranges) r.ranges.push_back(name);

    // Duplicates: equal fingerprints sorted together, then the texts compared.
    std::vector<size_t> order(fingerprints.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return fingerprints[a] < fingerprints[b]; });
    for (size_t i = 0; i < order.size();) {
        size_t end = i + 1;
        while (end < order.size() && fingerprints[order[end]].first == fingerprints[order[i]].first)
            ++end;
        if (end - i > 1) {
            std::map<std::string, std::vector<int64_t>> same;
            for (size_t k = i; k < end; ++k)
                same[numbers[order[k]]].push_back(fingerprints[order[k]].second);
            for (auto& [number, sequences] : same)
                if (sequences.size() > 1) r.duplicates.push_back({number, sequences});
        }
        i = end;
    }
    if (!log_bytes.empty()) CompareLog(logged, log_bytes, r);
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
        out += "  " + g.range + " Zähler " + Counters(g) + ": " +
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
        row("Lücke", 0, 0, g.range, "", std::to_string(g.first_counter),
            std::to_string(g.last_counter), std::string(GapReasonText(g.reason)));
    for (const LogDifference& d : r.log_differences)
        row("Logfile weicht ab", d.sequence, d.log_line, "", "", "", "", d.what);
    row(r.Passed() ? "Ergebnis in Ordnung" : "Ergebnis nicht in Ordnung", 0, 0, "", "", "", "", "");
    return out;
}

}  // namespace vexo::journal
