#include "journal_index.h"

#include <cstring>

#include "settings.h"

namespace vexo::journal {
namespace {

constexpr char kMagic[8] = {'V', 'X', 'J', 'I', 'D', 'X', '0', '1'};
constexpr uint64_t kHeaderSize = 256;
constexpr uint64_t kSlotSize = 16;

void Put64(std::string& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint64_t Get64(std::string_view in, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

std::string Header(uint64_t slots, const Checkpoint& c) {
    std::string h(kHeaderSize, '\0');
    std::memcpy(h.data(), kMagic, 8);
    Put64(h, 8, slots);
    Put64(h, 16, c.used);
    Put64(h, 24, c.covered);
    Put64(h, 32, static_cast<uint64_t>(c.last_sequence));
    Put64(h, 40, c.last_offset);
    Put64(h, 48, static_cast<uint64_t>(c.next_counter));
    Put64(h, 56, static_cast<uint64_t>(c.last_counter));
    Put64(h, 64, c.last_issues ? 1 : 0);
    Put64(h, 72, static_cast<uint64_t>(c.highest_counter));
    h[88] = static_cast<char>(c.last_hash.size());
    std::memcpy(h.data() + 89, c.last_hash.data(), std::min<size_t>(c.last_hash.size(), 64));
    h[153] = static_cast<char>(c.previous_hash.size());
    std::memcpy(h.data() + 154, c.previous_hash.data(),
                std::min<size_t>(c.previous_hash.size(), 64));
    return h;
}

}  // namespace

std::string IndexPath() {
    return GetDataFolder() + "vexojournal.idx";
}

uint64_t JournalIndex::Fingerprint(std::string_view number) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : number) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h | 1;  // 0 marks an empty slot
}

bool JournalIndex::Open() {
    Close();
    std::string path = IndexPath();
    if (!files::Exists(path) || !file_.Open(path)) return false;
    std::string h;
    if (!file_.Read(0, kHeaderSize, h) || h.size() != kHeaderSize ||
        std::memcmp(h.data(), kMagic, 8) != 0) {
        Close();
        return false;
    }
    slots_ = Get64(h, 8);
    Checkpoint& c = checkpoint_;
    c.used = Get64(h, 16);
    c.covered = Get64(h, 24);
    c.last_sequence = static_cast<int64_t>(Get64(h, 32));
    c.last_offset = Get64(h, 40);
    c.next_counter = static_cast<int64_t>(Get64(h, 48));
    c.last_counter = static_cast<int64_t>(Get64(h, 56));
    c.last_issues = Get64(h, 64) != 0;
    c.highest_counter = static_cast<int64_t>(Get64(h, 72));
    size_t hash_size = static_cast<unsigned char>(h[88]);
    c.last_hash.assign(h.data() + 89, std::min<size_t>(hash_size, 64));
    hash_size = static_cast<unsigned char>(h[153]);
    c.previous_hash.assign(h.data() + 154, std::min<size_t>(hash_size, 64));
    auto size = file_.Size();
    bool power_of_two = slots_ != 0 && (slots_ & (slots_ - 1)) == 0;
    if (!power_of_two || !size || *size != kHeaderSize + slots_ * kSlotSize) {
        Close();
        return false;
    }
    return true;
}

bool JournalIndex::Create(Checkpoint checkpoint, const std::vector<Slot>& numbers) {
    Close();
    uint64_t slots = 1024;
    while (slots < 2 * (numbers.size() + 1)) slots *= 2;
    std::string table(slots * kSlotSize, '\0');
    for (const Slot& n : numbers) {
        uint64_t slot = n.fingerprint & (slots - 1);
        while (Get64(table, slot * kSlotSize) != 0) slot = (slot + 1) & (slots - 1);
        Put64(table, slot * kSlotSize, n.fingerprint);
        Put64(table, slot * kSlotSize + 8, n.offset);
    }
    checkpoint.used = numbers.size();
    std::string path = IndexPath(), temp = path + ".tmp";
    files::Remove(temp);
    files::RandomFile f;
    bool ok = f.Open(temp) && f.Write(0, Header(slots, checkpoint)) && f.Write(kHeaderSize, table);
    f.Close();
    if (!ok || !files::Rename(temp, path)) {
        files::Remove(temp);
        return false;
    }
    return Open();
}

void JournalIndex::Close() {
    file_.Close();
    slots_ = 0;
    checkpoint_ = {};
}

bool JournalIndex::SaveCheckpoint() {
    return file_.Write(0, Header(slots_, checkpoint_));
}

bool JournalIndex::ReadSlot(uint64_t slot, uint64_t& fingerprint, uint64_t& offset) {
    std::string bytes;
    if (!file_.Read(kHeaderSize + slot * kSlotSize, kSlotSize, bytes) || bytes.size() != kSlotSize)
        return false;
    fingerprint = Get64(bytes, 0);
    offset = Get64(bytes, 8);
    return true;
}

bool JournalIndex::WriteSlot(uint64_t slot, uint64_t fingerprint, uint64_t offset) {
    std::string bytes(kSlotSize, '\0');
    Put64(bytes, 0, fingerprint);
    Put64(bytes, 8, offset);
    return file_.Write(kHeaderSize + slot * kSlotSize, bytes);
}

bool JournalIndex::Add(std::string_view number, uint64_t offset) {
    if (Full()) return false;
    uint64_t fingerprint = Fingerprint(number);
    for (uint64_t i = 0, slot = fingerprint & (slots_ - 1); i < slots_;
         ++i, slot = (slot + 1) & (slots_ - 1)) {
        uint64_t f = 0, at = 0;
        if (!ReadSlot(slot, f, at)) return false;
        if (f != 0) continue;
        if (!WriteSlot(slot, fingerprint, offset)) return false;
        ++checkpoint_.used;
        return true;
    }
    return false;
}

}  // namespace vexo::journal
