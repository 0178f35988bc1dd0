#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "journal.h"
#include "journal_index.h"

namespace vexo::journal {

// The files' journal as an issue uses it, under the data lock: Open verifies the chain from
// the index's checkpoint to the end, takes over vexolog.csv when the journal is missing, and
// rebuilds the index when it does not fit the journal. Every failure is a vexo::Error.
class FileJournal {
public:
    FileJournal() = default;
    FileJournal(const FileJournal&) = delete;
    FileJournal& operator=(const FileJournal&) = delete;

    // Refuses (vexo::Error) a journal whose chain is broken, naming the entry and "vexo check".
    void Open();
    const Checkpoint& state() const { return index_.checkpoint(); }
    bool empty() const { return state().last_sequence == 0; }

    // Every entry that holds `number` (any kind), in journal order.
    std::vector<Entry> FindAll(const std::string& number);
    // The entries that drew a number for the e-invoice of this input, in journal order.
    std::vector<Entry> FindDrawnFor(const std::string& input_sha256);
    // The entry whose line starts at `offset`; nullopt when there is none.
    std::optional<Entry> EntryAt(uint64_t offset);

    // Fills in sequence, time stamps of the machine where empty, and hash, then writes all
    // entries with one flushed write. Throws when it cannot; nothing stands then.
    void Append(std::vector<Entry>& entries);
    // Takes the last Append back (a later step of the issue failed).
    bool TakeBack();
    // Records the last Append in the index.
    void Commit();

private:
    void Rebuild();
    void CatchUp(uint64_t size);
    void Adopt(const Entry& e, uint64_t offset, uint64_t end);
    std::vector<Entry> Find(const std::string& key,
                            bool (*matches)(const Entry&, const std::string&));
    [[noreturn]] void Broken(int64_t sequence, const std::string& what);

    JournalIndex index_;
    files::AppendFile file_;
    uint64_t size_ = 0;  // journal bytes up to the last whole line
    bool header_missing_ = true;
    std::optional<uint64_t> torn_at_;  // a line cut by a crash, never confirmed, to cut off
    struct Appended {
        Entry entry;
        uint64_t offset;
    };
    std::vector<Appended> appended_;
    uint64_t before_append_ = 0;
};

// The check of one line against the chain: nullopt when `line` is the entry `sequence` that
// follows `previous_hash`, else what is wrong (German). `entry` receives what was read.
std::optional<std::string> VerifyLine(std::string_view line, int64_t sequence,
                                      const std::string& previous_hash, Entry& entry);

// The log line an entry stands for in vexolog.csv, without line break (UTF-8).
std::string LogLineOf(const Entry& e);

// The message of a broken chain.
std::string BrokenChainMessage(int64_t sequence, const std::string& what);

}  // namespace vexo::journal
