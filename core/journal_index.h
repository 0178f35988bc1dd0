#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

// The index beside the files' journal ("vexojournal.idx"): a hash table of the number texts
// issued, pointing at their journal lines, and the checkpoint up to which the journal's chain
// was verified. It answers "issued before?" without reading the journal, however long it is.
// It is never flushed: whatever a crash leaves of it is checked against the journal and
// rebuilt from it when it does not fit.
namespace vexo::journal {

std::string IndexPath();  // data folder + "vexojournal.idx"

// What the index knows of the journal's end. Kept in its header.
struct Checkpoint {
    uint64_t covered = 0;  // journal bytes verified and indexed
    int64_t last_sequence = 0;
    uint64_t last_offset = 0;     // where the last entry's line starts
    std::string last_hash;        // the last entry's hash; empty before the first entry
    std::string previous_hash;    // the hash before it, to verify the last entry again
    int64_t next_counter = 0;     // the counter that follows the last entry (0: no entry yet)
    int64_t last_counter = 0;     // the last entry's counter
    bool last_issues = false;     // the last entry issued a number (Issued or TakenOver)
    int64_t highest_counter = 0;  // the highest counter of any entry holding a number
    uint64_t used = 0;            // numbers in the table
};

class JournalIndex {
public:
    // Opens the index file; false when it is missing, unreadable or of another make.
    bool Open();
    // Writes a fresh index with `checkpoint` and the numbers (fingerprint and journal offset)
    // given, in a table large enough for twice as many. Replaces the file.
    struct Slot {
        uint64_t fingerprint = 0;
        uint64_t offset = 0;
    };
    bool Create(Checkpoint checkpoint, const std::vector<Slot>& numbers);
    void Close();

    const Checkpoint& checkpoint() const { return checkpoint_; }
    void set_checkpoint(const Checkpoint& c) { checkpoint_ = c; }
    bool SaveCheckpoint();

    // Journal offsets of lines whose number hashes like `number`; the caller compares the
    // text. Calls `visit` until it returns true; returns that offset, else nullopt.
    template <typename Visit>
    std::optional<uint64_t> Find(std::string_view number, Visit&& visit);
    // Adds a number at `offset`; false when the table is too full (rebuild larger) or the
    // write fails.
    bool Add(std::string_view number, uint64_t offset);
    bool Full() const { return (checkpoint_.used + 1) * 2 > slots_; }
    uint64_t slots() const { return slots_; }

    static uint64_t Fingerprint(std::string_view number);

private:
    bool ReadSlot(uint64_t slot, uint64_t& fingerprint, uint64_t& offset);
    bool WriteSlot(uint64_t slot, uint64_t fingerprint, uint64_t offset);

    files::RandomFile file_;
    uint64_t slots_ = 0;
    Checkpoint checkpoint_;
};

template <typename Visit>
std::optional<uint64_t> JournalIndex::Find(std::string_view number, Visit&& visit) {
    if (slots_ == 0) return std::nullopt;
    uint64_t fingerprint = Fingerprint(number);
    for (uint64_t i = 0, slot = fingerprint & (slots_ - 1); i < slots_;
         ++i, slot = (slot + 1) & (slots_ - 1)) {
        uint64_t f = 0, offset = 0;
        if (!ReadSlot(slot, f, offset) || f == 0) return std::nullopt;
        if (f == fingerprint && visit(offset)) return offset;
    }
    return std::nullopt;
}

}  // namespace vexo::journal
