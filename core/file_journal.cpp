#include "file_journal.h"

#include <algorithm>

#include "error.h"
#include "issue_log.h"
#include "journal_file.h"
#include "platform.h"

namespace vexo::journal {
namespace {

const std::string kHeaderLine = ToAnsi(std::string(kFileHeader)) + "\r\n";

bool IssuesNumber(Kind k) {
    return k == Kind::Issued || k == Kind::TakenOver;
}

// The journal's whole line at `offset` (without its line break), as bytes.
std::optional<std::string> LineAt(const std::string& path, uint64_t offset) {
    std::string bytes;
    for (size_t size = 512; size <= (1u << 20); size *= 4) {
        if (!files::ReadAt(path, offset, size, bytes)) return std::nullopt;
        size_t end = bytes.find('\n');
        if (end != std::string::npos) {
            bytes.resize(end);
            return bytes;
        }
        if (bytes.size() < size) return std::nullopt;  // no line break before the end
    }
    return std::nullopt;
}

// What the index finds an entry by: its number, and the input of a number drawn for an
// e-invoice while it may be open. A draw bound by the very next entry (the files write both
// at once) is never open: indexed under its input, every later run of that input (a monthly
// invoice from one FILE.json) would read all of them. So a draw's input key waits for the
// entry after it, and `add` (key, offset; false stops) sees it only when that entry does not
// bind it. Finish() adds what still waits, at the end of the entries read.
class IndexKeys {
public:
    template <typename Add>
    bool Next(const Entry& e, uint64_t offset, Add&& add) {
        if (held_ && !(e.kind == Kind::EInvoice && e.number == held_number_))
            if (!add(*held_, held_offset_)) return false;
        held_.reset();
        if (NamesNumber(e.kind) && !add(e.number, offset)) return false;
        if (e.input_sha256.empty()) return true;
        if (e.kind != Kind::Issued) return add(e.input_sha256, offset);
        held_ = e.input_sha256;
        held_number_ = e.number;
        held_offset_ = offset;
        return true;
    }
    template <typename Add>
    bool Finish(Add&& add) {
        if (!held_) return true;
        bool added = add(*held_, held_offset_);
        held_.reset();
        return added;
    }

private:
    std::optional<std::string> held_;
    std::string held_number_;
    uint64_t held_offset_ = 0;
};

std::string JournalWriteFailure() {
    return NotWritableMessage("Journal", JournalPath());
}

// The entries of vexolog.csv, marked as taken over: the start of a journal for a log kept
// before there was one. The old log knows no counter and no UTC time.
std::string TakeOverLog(const std::string& log_bytes) {
    std::string out = kHeaderLine;
    std::string previous = kFirstPreviousHash;
    int64_t sequence = 0;
    std::vector<LogRecord> records = ParseLog(FromAnsi(log_bytes));
    std::string machine = CurrentPlatform().MachineName();
    for (size_t i = 0; i < records.size(); ++i) {
        const LogRecord& r = records[i];
        Entry e;
        e.sequence = ++sequence;
        e.kind = Kind::TakenOver;
        e.number = r.number;
        e.counter = 0;
        e.local_time = ParseTime(r.time).value_or(LocalTime{});
        e.utc_time = e.local_time;
        e.application = r.application;
        e.user = r.user;
        e.reason = "aus vexolog.csv, Zeile " + std::to_string(i + 2);
        e = AsStored(e);
        e.hash = ChainHash(previous, e);
        previous = e.hash;
        out += FileLine(e);
    }
    return out;
}

}  // namespace

std::string BrokenChainMessage(int64_t sequence, const std::string& what) {
    return "Das Journal " + JournalPath() + " ist nicht mehr unverändert: Eintrag " +
           std::to_string(sequence) + " " + what +
           ". Vexo vergibt keine Nummer, bis das geklärt ist. Sehen Sie mit \"vexo check\" "
           "nach, was sich geändert hat, und stellen Sie das Journal aus der Sicherung wieder "
           "her.";
}

std::optional<std::string> VerifyLine(std::string_view line, int64_t sequence,
                                      const std::string& previous_hash, Entry& entry) {
    auto parsed = ParseFileLine(line);
    if (!parsed) return std::string("ist keine lesbare Zeile");
    entry = std::move(*parsed);
    if (entry.sequence != sequence) return ChainFault(sequence, entry.sequence, true);
    return ChainFault(sequence, sequence, ChainHash(previous_hash, entry) == entry.hash);
}

std::string LogLineOf(const Entry& e) {
    return FormatLogLine(e.number, e.local_time, e.application, e.user);
}

void FileJournal::Broken(int64_t sequence, const std::string& what) {
    throw Error(BrokenChainMessage(sequence, what));
}

void FileJournal::Open() {
    std::string path = JournalPath();
    auto size = files::FileSize(path);
    if (!size || *size == 0) {
        std::string log;
        if (files::ReadAll(LogPath(), log) == files::ReadResult::Read &&
            !ParseLog(FromAnsi(log)).empty()) {
            if (!files::ReplaceAtomically(path, TakeOverLog(log)))
                throw Error(JournalWriteFailure());
            size = files::FileSize(path);
        }
    }
    if (!size) {
        size_ = 0;
        header_missing_ = true;
        Checkpoint none;
        if (!index_.Open() || index_.checkpoint().covered != 0) index_.Create(none, {});
        return;
    }
    header_missing_ = false;
    bool indexed = index_.Open();
    if (indexed && index_.checkpoint().covered > *size && index_.checkpoint().last_sequence > 0)
        // Shorter than it was: entries cut off, or an older copy put in its place.
        Broken(index_.checkpoint().last_sequence,
               "fehlt: das Journal ist kürzer, als Vexo es zuletzt kannte");
    if (!indexed || index_.checkpoint().covered == 0) {
        Rebuild();
        return;
    }
    const Checkpoint& c = index_.checkpoint();
    if (c.last_sequence > 0) {
        // The checkpoint's entry as it stands now must still be the one verified.
        auto line = LineAt(path, c.last_offset);
        Entry last;
        if (!line || c.last_offset + line->size() + 1 != c.covered ||
            VerifyLine(*line, c.last_sequence, c.previous_hash, last) || last.hash != c.last_hash) {
            Rebuild();
            return;
        }
    }
    CatchUp(*size);
}

void FileJournal::Adopt(const Entry& e, uint64_t offset, uint64_t end) {
    Checkpoint c = index_.checkpoint();
    c.covered = end;
    c.last_sequence = e.sequence;
    c.last_offset = offset;
    c.previous_hash = c.last_hash.empty() ? kFirstPreviousHash : c.last_hash;
    c.last_hash = e.hash;
    if (e.kind == Kind::CounterSet) {
        c.next_counter = e.counter;
        c.last_issues = false;
    } else if (e.kind != Kind::Voided && e.kind != Kind::EInvoice && e.counter > 0) {
        c.next_counter = e.counter + 1;
        c.last_counter = e.counter;
        c.last_issues = IssuesNumber(e.kind);
    }
    if (HoldsNumber(e.kind)) c.highest_counter = std::max(c.highest_counter, e.counter);
    index_.set_checkpoint(c);
}

void FileJournal::Rebuild() {
    std::string path = JournalPath(), bytes;
    if (files::ReadAll(path, bytes) != files::ReadResult::Read)
        throw Error("Das Journal " + path + " kann nicht gelesen werden.");
    Lines lines = SplitLines(bytes);
    index_.Close();
    Checkpoint c;
    c.covered = lines.has_header ? bytes.find('\n') + 1 : 0;
    index_.set_checkpoint(c);
    std::vector<JournalIndex::Slot> slots;
    slots.reserve(lines.lines.size());
    std::string previous = kFirstPreviousHash;
    int64_t sequence = 0;
    IndexKeys keys;
    auto add = [&](const std::string& key, uint64_t offset) {
        slots.push_back({JournalIndex::Fingerprint(key), offset});
        return true;
    };
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        const Line& line = lines.lines[i];
        if (lines.torn && i + 1 == lines.lines.size()) {
            torn_at_ = line.offset;
            break;
        }
        Entry e;
        if (auto what = VerifyLine(line.text, ++sequence, previous, e)) Broken(sequence, *what);
        previous = e.hash;
        Adopt(e, line.offset,
              line.offset + line.text.size() + 1 +
                  (bytes[line.offset + line.text.size()] == '\r' ? 1 : 0));
        keys.Next(e, line.offset, add);
    }
    keys.Finish(add);
    c = index_.checkpoint();
    size_ = c.covered;
    if (!index_.Create(c, slots))
        throw Error("Der Index des Journals " + IndexPath() + " kann nicht geschrieben werden.");
}

void FileJournal::CatchUp(uint64_t size) {
    size_ = index_.checkpoint().covered;
    if (size <= size_) return;
    std::string bytes;
    if (!files::ReadAt(JournalPath(), size_, size - size_, bytes))
        throw Error("Das Journal " + JournalPath() + " kann nicht gelesen werden.");
    Lines lines = SplitLines(bytes, size_, false);
    IndexKeys keys;
    auto add = [&](const std::string& key, uint64_t offset) {
        return !index_.Full() && index_.Add(key, offset);
    };
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        const Line& line = lines.lines[i];
        if (lines.torn && i + 1 == lines.lines.size()) {
            torn_at_ = line.offset;
            break;
        }
        const Checkpoint& c = index_.checkpoint();
        Entry e;
        if (auto what = VerifyLine(line.text, c.last_sequence + 1, c.last_hash, e))
            Broken(c.last_sequence + 1, *what);
        uint64_t local = line.offset - size_;
        uint64_t end =
            line.offset + line.text.size() + 1 + (bytes[local + line.text.size()] == '\r');
        if (!keys.Next(e, line.offset, add)) return Rebuild();
        Adopt(e, line.offset, end);
    }
    if (!keys.Finish(add)) return Rebuild();
    size_ = index_.checkpoint().covered;
    index_.SaveCheckpoint();
}

std::optional<Entry> FileJournal::EntryAt(uint64_t offset) {
    auto line = LineAt(JournalPath(), offset);
    if (!line) return std::nullopt;
    return ParseFileLine(*line);
}

// The entries the index names under `key` that `matches`, in journal order.
std::vector<Entry> FileJournal::Find(const std::string& key,
                                     bool (*matches)(const Entry&, const std::string&)) {
    std::vector<Entry> found;
    index_.Find(key, [&](uint64_t offset) {
        if (offset >= size_) return false;
        auto e = EntryAt(offset);
        if (e && matches(*e, key)) found.push_back(std::move(*e));
        return false;
    });
    std::sort(found.begin(), found.end(),
              [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    return found;
}

std::vector<Entry> FileJournal::FindAll(const std::string& number) {
    Entry probe;
    probe.number = number;
    return Find(AsStored(probe).number,
                [](const Entry& e, const std::string& stored) { return e.number == stored; });
}

std::vector<Entry> FileJournal::FindDrawnFor(const std::string& input_sha256) {
    return Find(input_sha256,
                [](const Entry& e, const std::string& sha) { return e.input_sha256 == sha; });
}

void FileJournal::Append(std::vector<Entry>& entries) {
    appended_.clear();
    std::string path = JournalPath();
    if (!file_.Size()) {
        OpenForIssue(file_, path, kHeaderLine, FileWrite::JournalLine, "Journal");
        if (header_missing_) size_ = file_.Size().value_or(0);
        header_missing_ = false;
        if (index_.checkpoint().covered == 0) {
            Checkpoint c = index_.checkpoint();
            c.covered = size_;
            index_.set_checkpoint(c);
        }
    }
    if (torn_at_ && !file_.TruncateTo(*torn_at_)) throw Error(JournalWriteFailure());
    torn_at_.reset();
    before_append_ = size_;
    const Checkpoint& c = index_.checkpoint();
    std::string previous = c.last_hash.empty() ? kFirstPreviousHash : c.last_hash;
    int64_t sequence = c.last_sequence;
    std::string bytes;
    Platform& platform = CurrentPlatform();
    for (Entry& e : entries) {
        e.sequence = ++sequence;
        if (e.local_time.year == 0) e.local_time = platform.Now();
        if (e.utc_time.year == 0) e.utc_time = platform.UtcNow();
        if (e.user.empty()) e.user = GetLogonUserName();
        if (e.machine.empty()) e.machine = platform.MachineName();
        e = AsStored(e);
        e.hash = ChainHash(previous, e);
        previous = e.hash;
        appended_.push_back({e, size_ + bytes.size()});
        bytes += FileLine(e);
    }
    if (!file_.Write(bytes, true)) {
        appended_.clear();
        throw Error(JournalWriteFailure());
    }
    size_ += bytes.size();
    platform.Reached(IssueStep::JournalWritten);
}

bool FileJournal::TakeBack() {
    if (appended_.empty()) return true;
    appended_.clear();
    bool ok = file_.TruncateTo(before_append_);
    if (ok) size_ = before_append_;
    return ok;
}

void FileJournal::Commit() {
    IndexKeys keys;
    bool grown = false;
    auto add = [&](const std::string& key, uint64_t offset) {
        if (index_.Full()) {
            grown = true;
            return false;
        }
        index_.Add(key, offset);
        return true;
    };
    for (size_t i = 0; i < appended_.size() && !grown; ++i) {
        const Entry& e = appended_[i].entry;
        uint64_t end = i + 1 < appended_.size() ? appended_[i + 1].offset : size_;
        if (keys.Next(e, appended_[i].offset, add)) Adopt(e, appended_[i].offset, end);
    }
    if (!grown) keys.Finish(add);
    appended_.clear();
    if (grown) {  // grown past half: built anew, larger, at the next open
        Checkpoint stale = index_.checkpoint();
        stale.covered = 0;
        index_.set_checkpoint(stale);
    }
    index_.SaveCheckpoint();
}

}  // namespace vexo::journal
