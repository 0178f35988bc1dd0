#include "journal_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

#include "data_lock.h"
#include "einvoice_ledger.h"
#include "error.h"
#include "file_journal.h"
#include "files.h"
#include "incoming_ledger.h"
#include "journal_file.h"
#include "journal_index.h"
#include "log_line.h"
#include "ranges.h"
#include "settings.h"
#include "sha256.h"
#include "text.h"

namespace vexo::journal {
namespace {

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
// holding a million entries' texts. Ranges and periods point into the journal's bytes, or into
// the share's own texts for lines that had to be converted.
// A text of the journal's bytes or of a share's own texts; trivial, so that a million records
// are allocated without being written twice.
struct TextRef {
    const char* data;
    size_t size;
    TextRef& operator=(std::string_view text) {
        data = text.data();
        size = text.size();
        return *this;
    }
    operator std::string_view() const { return {data, size}; }
};

struct Record {
    uint64_t offset;  // the line in the journal's bytes
    uint32_t length;
    Kind kind;
    bool parsed;
    int64_t counter;
    int64_t refers_to;
    TextRef range;
    TextRef period;
    uint64_t number_print;
    uint64_t log_print;  // of the log line the entry stands for
    bool drawn_for_einvoice;
};

// A share of a file's whole lines, worked on by one thread.
struct Share {
    size_t begin = 0;  // bytes [begin, end)
    size_t end = 0;
    size_t first_line = 0;  // index of its first line among all lines
    size_t lines = 0;
    // The journal's: converted lines that records point into, the share's first broken entry
    // and the prints of the numbers it issued, sorted.
    std::deque<std::string> texts;
    std::optional<BrokenChain> broken;
    std::vector<std::pair<uint64_t, size_t>> prints;
};

std::string_view WithoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Calls `next(offset, length)` for each line of bytes [begin, end), its line break left out;
// a last piece without line break counts when it is not empty.
template <typename Next>
void ForEachLine(std::string_view bytes, size_t begin, size_t end, Next&& next) {
    while (begin < end) {
        const char* nl = static_cast<const char*>(memchr(bytes.data() + begin, '\n', end - begin));
        size_t stop = nl ? static_cast<size_t>(nl - bytes.data()) : end;
        if (nl || !WithoutCr(bytes.substr(begin, stop - begin)).empty()) next(begin, stop - begin);
        begin = stop + 1;
    }
}

// Runs `work(k)` for k in [0, count) on up to `count` threads.
template <typename Work>
void InParallel(size_t count, Work&& work) {
    std::vector<std::thread> threads;
    for (size_t k = 1; k < count; ++k) threads.emplace_back([&work, k] { work(k); });
    work(0);
    for (std::thread& t : threads) t.join();
}

// Bytes [first, end of bytes) cut into shares of whole lines for `threads` threads (0: the
// processor's, for a file of a megabyte or more), each share's lines counted, so that every
// line knows its place.
std::vector<Share> SharesOf(std::string_view bytes, size_t first, size_t threads) {
    size_t size = bytes.size() - first;
    size_t workers = threads;
    if (workers == 0)
        workers =
            size < (1u << 20) ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<Share> shares(workers);
    for (size_t k = 0, at = first; k < workers; ++k) {
        shares[k].begin = at;
        if (k + 1 == workers) {
            at = bytes.size();
        } else {
            at = std::max(at, first + size / workers * (k + 1));
            size_t nl = bytes.find('\n', at);
            at = nl == std::string_view::npos ? bytes.size() : nl + 1;
        }
        shares[k].end = at;
    }
    InParallel(workers, [&](size_t k) {
        ForEachLine(bytes, shares[k].begin, shares[k].end,
                    [&](size_t, size_t) { ++shares[k].lines; });
    });
    for (size_t k = 1; k < workers; ++k)
        shares[k].first_line = shares[k - 1].first_line + shares[k - 1].lines;
    return shares;
}

// Whether `text` is how the writers render a number Entry holds: digits without a leading
// zero, so that the canonical text put together from the line is the one of the entry read.
// Negative values and those beyond 18 digits are left to the full reading.
bool WrittenNumber(std::string_view text, int64_t& value) {
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The common line (no doubled quotes, no stray CR; UTF-8) verified without building an entry:
// the fields as they stand, placed and hashed by the writers' own functions, so that the line
// verifies exactly when the full reading would verify it. False when the line needs the full
// reading (which then decides). `r.range` and `r.period` point into `line`.
bool VerifyPlainLine(std::string_view line, int64_t sequence, std::string_view previous, Record& r,
                     std::optional<std::string>& broken, std::string& buffer) {
    std::string_view f[kMaxFileFields];
    size_t n = 0, i = 0;
    while (i <= line.size()) {
        if (n == kMaxFileFields) return false;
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
    }
    EntryFields e;
    std::string_view hash;
    if (!PlaceFileFields(f, n, e, hash)) return false;
    if (line.find('\r') != std::string_view::npos) return false;
    auto kind = KindOfText(e.kind);
    int64_t stored_sequence = 0;
    if (!kind || !WrittenNumber(e.sequence, stored_sequence) ||
        !WrittenNumber(e.counter, r.counter) || !WrittenNumber(e.refers_to, r.refers_to) ||
        !ParseTime(e.local_time) || !ParseUtcTime(e.utc_time))
        return false;
    broken = stored_sequence != sequence
                 ? ChainFault(sequence, stored_sequence, true)
                 : ChainFault(sequence, sequence, DigestIs(ChainDigest(previous, e, buffer), hash));
    r.parsed = true;
    r.kind = *kind;
    r.range = e.range;
    r.period = e.period;
    r.number_print = Fnv(e.number);
    r.drawn_for_einvoice = !e.input_sha256.empty();
    if (r.kind == Kind::Issued || r.kind == Kind::TakenOver) {
        buffer.clear();
        AppendLogLine(buffer, e.number, e.local_time, e.application, e.user);
        r.log_print = Fnv(buffer);
    }
    return true;
}

bool Ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The hash stored on the line that ends just before `at` (0: the chain's anchor).
std::string_view PreviousHash(std::string_view bytes, size_t at, size_t first_entry) {
    if (at <= first_entry) return kFirstPreviousHash;
    std::string_view before = WithoutCr(bytes.substr(0, at - 1));
    return before.size() >= 64 ? before.substr(before.size() - 64) : std::string_view();
}

// Parses and verifies the lines of one share, each against the hash stored on the line before.
void VerifyShare(std::string_view bytes, size_t first_entry, Share& share, Record* records) {
    std::string buffer;
    std::string_view previous = PreviousHash(bytes, share.begin, first_entry);
    int64_t sequence = static_cast<int64_t>(share.first_line);
    Record* r = records + share.first_line;
    ForEachLine(bytes, share.begin, share.end, [&](size_t offset, size_t length) {
        std::string_view line = WithoutCr(bytes.substr(offset, length));
        *r = Record{};
        r->offset = offset;
        r->length = static_cast<uint32_t>(length);
        ++sequence;
        std::optional<std::string> broken;
        // Most lines are plain ASCII, which every code page keeps as it is.
        bool ascii = Ascii(line);
        std::string_view text = ascii ? line : share.texts.emplace_back(FromAnsi(line));
        if (!VerifyPlainLine(text, sequence, previous, *r, broken, buffer)) {
            Entry e;
            broken = VerifyLine(line, sequence, std::string(previous), e);
            r->parsed = !broken || *broken != "ist keine lesbare Zeile";
            if (r->parsed) {
                r->kind = e.kind;
                r->counter = e.counter;
                r->refers_to = e.refers_to;
                r->range = share.texts.emplace_back(std::move(e.range));
                r->period = share.texts.emplace_back(std::move(e.period));
                r->number_print = Fnv(e.number);
                r->drawn_for_einvoice = !e.input_sha256.empty();
                if (e.kind == Kind::Issued || e.kind == Kind::TakenOver)
                    r->log_print = Fnv(LogLineOf(e));
            }
        }
        if (broken && !share.broken) share.broken = BrokenChain{sequence, std::move(*broken), {}};
        if (r->parsed && IssuesNumber(r->kind, r->refers_to))
            share.prints.push_back({r->number_print, static_cast<size_t>(r - records)});
        previous = line.size() >= 64 ? line.substr(line.size() - 64) : std::string_view();
        ++r;
    });
    std::sort(share.prints.begin(), share.prints.end());
}

std::string_view LineOf(std::string_view bytes, const Record& r) {
    return WithoutCr(bytes.substr(r.offset, r.length));
}

// Walks the journal's log entries and the log's lines side by side; a line missing on one
// side is found by looking one ahead on the other.
void CompareLog(std::string_view bytes, const Record* records, size_t count,
                std::string_view log_bytes, size_t threads, CheckReport& r) {
    struct Logged {
        size_t line;
        uint64_t print;
    };
    std::vector<Logged> logged;
    for (size_t i = 0; i < count; ++i)
        if (records[i].parsed && records[i].log_print) logged.push_back({i, records[i].log_print});
    struct LogLine {
        int64_t number;  // 1-based line of vexolog.csv
        std::string_view text;
        uint64_t print;
    };
    // The lines' prints in parallel, the header and empty lines then left out.
    std::vector<Share> shares = SharesOf(log_bytes, 0, threads);
    std::vector<LogLine> log(shares.back().first_line + shares.back().lines);
    InParallel(shares.size(), [&](size_t k) {
        LogLine* out = log.data() + shares[k].first_line;
        ForEachLine(log_bytes, shares[k].begin, shares[k].end, [&](size_t offset, size_t length) {
            std::string_view line = WithoutCr(log_bytes.substr(offset, length));
            int64_t number = out - log.data() + 1;
            bool header = number == 1 && line.rfind("VEXO:", 0) == 0;
            if (header) line = {};
            *out++ = {number, line,
                      line.empty()  ? 0
                      : Ascii(line) ? Fnv(line)
                                    : Fnv(FromAnsi(line))};
        });
    });
    log.erase(
        std::remove_if(log.begin(), log.end(), [](const LogLine& l) { return l.text.empty(); }),
        log.end());
    auto entry = [&](size_t j) { return *ParseFileLine(LineOf(bytes, records[logged[j].line])); };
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
                                             FormatLogTime(e.local_time) + ")"});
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

CheckReport CheckJournalBytes(std::string_view bytes, std::string_view log_bytes, size_t threads,
                              const std::string& only_range) {
    size_t first_entry = 0;  // after the header line
    if (bytes.rfind("Folge;", 0) == 0) {
        size_t nl = bytes.find('\n');
        first_entry = nl == std::string_view::npos ? bytes.size() : nl + 1;
    }
    // Each line carries its own hash, so the lines verify independently: in parallel.
    std::vector<Share> shares = SharesOf(bytes, first_entry, threads);
    size_t count = shares.back().first_line + shares.back().lines;
    // Left unset here: each share's thread fills its records.
    std::unique_ptr<Record[]> records(new Record[count]);
    InParallel(shares.size(),
               [&](size_t k) { VerifyShare(bytes, first_entry, shares[k], records.get()); });
    Analysis analysis(only_range);
    for (const Share& share : shares)
        if (share.broken) {
            analysis.Broken(*share.broken);
            break;
        }
    for (size_t i = 0; i < count; ++i) {
        const Record& e = records[i];
        if (e.parsed)
            analysis.Add({e.kind, e.refers_to, e.counter, e.range, e.period, 0,
                          static_cast<int64_t>(i) + 1, e.drawn_for_einvoice},
                         i);
    }
    std::vector<NumberPrint> prints = std::move(shares[0].prints);
    for (size_t k = 1; k < shares.size(); ++k) {
        std::vector<NumberPrint> both(prints.size() + shares[k].prints.size());
        std::merge(prints.begin(), prints.end(), shares[k].prints.begin(), shares[k].prints.end(),
                   both.begin());
        prints = std::move(both);
    }
    if (!only_range.empty())
        prints.erase(std::remove_if(prints.begin(), prints.end(),
                                    [&](const NumberPrint& p) {
                                        return !analysis.Covers(records[p.second].range);
                                    }),
                     prints.end());
    if (!log_bytes.empty()) {
        CheckReport log;
        CompareLog(bytes, records.get(), count, log_bytes, threads, log);
        // vexolog.csv has no range: a range's check keeps what concerns its entries.
        for (LogDifference& d : log.log_differences)
            if (d.sequence == 0 || d.sequence > static_cast<int64_t>(count) ||
                analysis.Covers(records[d.sequence - 1].range))
                analysis.AddLogDifference(std::move(d));
    }
    return analysis.Finish(prints, [&](size_t at) {
        Entry e = *ParseFileLine(LineOf(bytes, records[at]));
        return std::make_pair(std::move(e.number), e.sequence);
    });
}

CheckReport CheckFileJournal(const std::string& only_range) {
    std::string path = JournalPath();
    files::FileView journal, log;
    {
        // Opened between issues: whole lines of both, each as long as it was then. The reading
        // needs no lock, as lines are only appended.
        DataLock lock;
        if (journal.Open(path) == files::ReadResult::Failed)
            throw Error("Das Journal " + path + " kann nicht gelesen werden.");
        log.Open(LogPath());
    }
    if (!only_range.empty()) {
        // A range the journal has never seen is refused by name, not checked as empty.
        Settings settings = Settings::Load();
        if (!ReadRange(settings, only_range))
            throw Error(UnknownRangeMessage(settings, only_range));
    }
    CheckReport report = CheckJournalBytes(journal.bytes(), log.bytes(), 0, only_range);
    CheckFileArchive(journal.bytes(), report);  // the e-invoices its entries name
    if (only_range.empty()) CheckFileIncoming(journal.bytes(), report);  // and those received
    return report;
}

uint64_t PrintOf(std::string_view number) {
    return Fnv(number);
}

bool Analysis::Covers(std::string_view range) const {
    return only_.empty() || SameRangeName(range, only_);
}

void Analysis::Broken(BrokenChain broken) {
    if (!report_.broken) report_.broken = std::move(broken);
}

void Analysis::AddLogDifference(LogDifference difference) {
    report_.log_differences.push_back(std::move(difference));
}

void Analysis::Add(const Fact& e, size_t at) {
    if (e.kind == Kind::Incoming) {
        // A received e-invoice belongs to no range and issues nothing; a range's check leaves
        // it out.
        if (!only_.empty()) return;
        ++report_.entries;
        ++report_.incoming;
        ++fed_;
        return;
    }
    if (!Covers(e.range)) return;
    ++report_.entries;
    ++fed_;
    if (!run_ || run_key_->first != e.range || run_key_->second != e.period) {
        auto it = runs_.try_emplace({std::string(e.range), std::string(e.period)}).first;
        run_ = &it->second;
        run_key_ = &it->first;
    }
    Run& run = *run_;
    switch (e.kind) {
        case Kind::Issued:
        case Kind::TakenOver: ++report_.issued; break;
        case Kind::NotPlaced: ++report_.not_placed; break;
        case Kind::Voided: ++report_.voided; break;
        case Kind::CounterSet: ++report_.counter_sets; break;
        case Kind::EInvoice: ++report_.einvoices; break;  // names a number, issues none
        case Kind::Incoming: break;                       // counted above
    }
    auto gap = [&](int64_t from, int64_t to, GapReason why) {
        report_.gaps.push_back({run_key_->first, from, to, why, run_key_->second});
    };
    const bool issues = IssuesNumber(e.kind, e.refers_to);
    if (issues) {
        int64_t order = e.order ? e.order : fed_;
        if (!any_ || order < first_order_) first_at_ = at, first_order_ = order;
        if (!any_ || order >= last_order_) last_at_ = at, last_order_ = order;
        any_ = true;
    }
    if (e.kind == Kind::CounterSet) {
        // Invariant 6: a counter set explains the counters skipped up to the value it set.
        run.set = true;
        run.set_to = e.counter;
    } else if (issues && e.counter > 0) {
        if (run.next > 0 && e.counter > run.next) {
            int64_t explained = run.set ? std::clamp(run.set_to, run.next, e.counter) : run.next;
            if (explained > run.next) gap(run.next, explained - 1, GapReason::CounterSet);
            if (e.counter > explained) gap(explained, e.counter - 1, GapReason::Unexplained);
        }
        run.next = e.counter + 1;
        run.set = false;
    }
    // A number drawn for an e-invoice stays open until an entry refers to it: its
    // "E-Rechnung", its void or its "nicht eingefügt".
    if (e.drawn_for_einvoice && issues)
        open_draws_[{std::string(e.range), e.sequence}] = at;
    else if (e.refers_to > 0 && !open_draws_.empty())
        open_draws_.erase({std::string(e.range), e.refers_to});
    // Invariant 5: "nicht eingefügt", with or without a reference, explains its counter.
    if (e.kind == Kind::NotPlaced) gap(e.counter, e.counter, GapReason::NotPlaced);
    if (e.kind == Kind::Voided) gap(e.counter, e.counter, GapReason::Voided);
}

CheckReport Analysis::Finish(
    const std::vector<NumberPrint>& prints,
    const std::function<std::pair<std::string, int64_t>(size_t)>& entry_at) {
    CheckReport r = std::move(report_);
    for (const auto& [key, run] : runs_)
        if (r.ranges.empty() || r.ranges.back() != key.first) r.ranges.push_back(key.first);
    if (any_) {
        r.first_number = entry_at(first_at_).first;
        r.last_number = entry_at(last_at_).first;
    }
    // Duplicates: equal prints lie together, then the texts are compared.
    for (size_t i = 0; i < prints.size();) {
        size_t end = i + 1;
        while (end < prints.size() && prints[end].first == prints[i].first) ++end;
        if (end - i > 1) {
            std::map<std::string, std::vector<int64_t>> same;
            for (size_t k = i; k < end; ++k) {
                auto [number, sequence] = entry_at(prints[k].second);
                same[number].push_back(sequence);
            }
            for (auto& [number, sequences] : same)
                if (sequences.size() > 1) r.duplicates.push_back({number, sequences});
        }
        i = end;
    }
    for (const auto& [key, at] : open_draws_)
        r.open_draws.push_back({entry_at(at).second, key.first, entry_at(at).first});
    std::sort(r.duplicates.begin(), r.duplicates.end(),
              [](const Duplicate& a, const Duplicate& b) { return a.sequences < b.sequences; });
    // Gaps by range, period and counter, whatever order the chains were read in.
    std::stable_sort(r.gaps.begin(), r.gaps.end(), [](const Gap& a, const Gap& b) {
        return std::tie(a.range, a.period, a.first_counter) <
               std::tie(b.range, b.period, b.first_counter);
    });
    return r;
}

std::optional<ArchiveProblem> ArchivedFileProblem(const Entry& entry, const std::string& file,
                                                  const std::string& sha256,
                                                  const std::optional<std::string>& bytes,
                                                  bool incoming) {
    if (!bytes)
        return ArchiveProblem{entry.sequence, entry.number, file, "fehlt im Archiv", incoming};
    const std::string actual = Sha256Hex(*bytes);
    if (actual == sha256) return std::nullopt;
    return ArchiveProblem{entry.sequence, entry.number, file,
                          "wurde geändert (SHA-256 " + actual + " statt " + sha256 + ")", incoming};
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

std::string OpenDrawText(const OpenDraw& d) {
    return d.number + " (" + (d.range == kDefaultRange ? "" : "Bereich " + d.range + ", ") +
           "Eintrag " + std::to_string(d.sequence) +
           "): für eine E-Rechnung vergeben, die nie geschrieben wurde. Schreiben Sie sie mit "
           "\"vexo erechnung DATEI --nummer " +
           d.number +
           "\" (dieselbe Eingabe tut das von selbst) oder stornieren Sie die Nummer "
           "mit \"vexo void " +
           d.number + " --reason …\".";
}

std::string FormatReport(const CheckReport& r) {
    std::string ranges;
    for (const std::string& name : r.ranges) ranges += (ranges.empty() ? "" : ", ") + name;
    int64_t unexplained = std::count_if(r.gaps.begin(), r.gaps.end(), [](const Gap& g) {
        return g.reason == GapReason::Unexplained;
    });
    std::string out = "Einträge: " + std::to_string(r.entries) + " (vergeben " +
                      std::to_string(r.issued) + ", storniert " + std::to_string(r.voided) +
                      ", nicht eingefügt " + std::to_string(r.not_placed) + ", Zähler gesetzt " +
                      std::to_string(r.counter_sets) +
                      (r.einvoices > 0 ? ", E-Rechnung " + std::to_string(r.einvoices) : "") +
                      (r.incoming > 0 ? ", Eingang " + std::to_string(r.incoming) : "") + ")\n";
    out += "Bereiche: " + (ranges.empty() ? std::string("(keine)") : ranges) + "\n";
    out += "Erste Nummer: " + r.first_number + "\nLetzte Nummer: " + r.last_number + "\n";
    out += r.broken ? "Kette: unterbrochen bei Eintrag " + std::to_string(r.broken->sequence) +
                          (r.broken->range.empty() ? "" : " des Bereichs " + r.broken->range) +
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
    auto archive = [&](bool incoming, int64_t archived, std::string_view title) {
        // An e-invoice whose XML and PDF both differ counts once.
        std::set<int64_t> differing;
        for (const ArchiveProblem& p : r.archive_problems)
            if (p.incoming == incoming) differing.insert(p.sequence);
        if (archived == 0 && differing.empty()) return;
        out += std::string(title) + ": " +
               std::to_string(archived - static_cast<int64_t>(differing.size())) +
               " unverändert, " + std::to_string(differing.size()) + " abweichend\n";
        for (const ArchiveProblem& p : r.archive_problems)
            if (p.incoming == incoming)
                out += "  " + p.number + " (" + p.file + ", Eintrag " + std::to_string(p.sequence) +
                       "): " + p.what + "\n";
    };
    archive(false, r.einvoices, "Archiv der E-Rechnungen");
    archive(true, r.incoming, "Archiv der eingegangenen E-Rechnungen");
    if (!r.open_draws.empty()) {
        out += "Offene Nummern (für eine E-Rechnung vergeben, die nie geschrieben wurde): " +
               std::to_string(r.open_draws.size()) + "\n";
        for (const OpenDraw& d : r.open_draws) out += "  " + OpenDrawText(d) + "\n";
    }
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
    if (r.broken)
        row("Kette unterbrochen", r.broken->sequence, 0, r.broken->range, "", "", "",
            r.broken->what);
    for (const Duplicate& d : r.duplicates)
        for (int64_t s : d.sequences) row("Doppelt vergeben", s, 0, "", d.number, "", "", "");
    for (const Gap& g : r.gaps)
        row("Lücke", 0, 0, RangeOf(g), "", std::to_string(g.first_counter),
            std::to_string(g.last_counter), std::string(GapReasonText(g.reason)));
    for (const LogDifference& d : r.log_differences)
        row("Logfile weicht ab", d.sequence, d.log_line, "", "", "", "", d.what);
    for (const ArchiveProblem& p : r.archive_problems)
        row(p.incoming ? "Eingang weicht ab" : "E-Rechnung weicht ab", p.sequence, 0, "", p.number,
            "", "", p.file + ": " + p.what);
    for (const OpenDraw& d : r.open_draws)
        row("Offene Nummer", d.sequence, 0, d.range, d.number, "", "", OpenDrawText(d));
    row(r.Passed() ? "Ergebnis in Ordnung" : "Ergebnis nicht in Ordnung", 0, 0, "", "", "", "", "");
    return out;
}

}  // namespace vexo::journal
