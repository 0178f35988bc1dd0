#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "sha256.h"
#include "standard_range.h"
#include "time_text.h"

// The journal: an append-only record of every number, each entry chained to the one before by
// SHA-256, so that a changed, removed or inserted entry breaks the chain. The files keep it in
// "vexojournal.csv" beside vexo.ini, the team database in a table; both fill the same entries
// and the same check report.
namespace vexo::journal {

inline constexpr const auto& kDefaultRange = kStandardRange;

enum class Kind {
    Issued,      // a number handed out and placed (or drawn without a document)
    NotPlaced,   // handed out, but placing it into the document failed: reason says why
    Voided,      // a number that will not be used: reason, and refers_to the entry it voids
    CounterSet,  // the next counter set by the user: counter is the new next counter, no number
    TakenOver,   // an issued number taken over from vexolog.csv when the journal was begun
    EInvoice,    // an e-invoice bound to an issued number: refers_to the issuing entry, file
                 // and file_sha256 name the XML (pdf_file and pdf_sha256 its hybrid PDF);
                 // reason says why it replaces an earlier one
    Incoming,    // an e-invoice received and archived: number is the sender's own number
                 // (BT-1), file and file_sha256 name the original bytes, reason holds what
                 // was read and judged (incoming_ledger.h); no range, no counter
};

// The kind as stored, in German; the texts are part of the hashed record and never change.
inline std::string_view KindText(Kind kind) {
    switch (kind) {
        case Kind::Issued: return "vergeben";
        case Kind::NotPlaced: return "nicht eingefügt";
        case Kind::Voided: return "storniert";
        case Kind::CounterSet: return "Zähler gesetzt";
        case Kind::TakenOver: return "übernommen";
        case Kind::EInvoice: return "E-Rechnung";
        case Kind::Incoming: return "Eingang";
    }
    return "";
}

inline std::optional<Kind> KindOfText(std::string_view text) {
    for (Kind k : {Kind::Issued, Kind::NotPlaced, Kind::Voided, Kind::CounterSet, Kind::TakenOver,
                   Kind::EInvoice, Kind::Incoming})
        if (KindText(k) == text) return k;
    return std::nullopt;
}

// Whether an entry of this kind carries a number. Every such entry either issues it or refers
// to the entry that did, so a number any of them holds is never issued again (invariant 2 of
// docs/architecture.md). An e-invoice names a number its issuing entry holds already; an
// incoming one names the sender's number, never one of ours.
inline bool HoldsNumber(Kind kind) {
    return kind != Kind::CounterSet && kind != Kind::EInvoice && kind != Kind::Incoming;
}

// Whether an entry of this kind names a number that the index finds: every kind of ours but a
// counter set, so that an e-invoice is found by its number too. A sender's number is not ours
// to find.
inline bool NamesNumber(Kind kind) {
    return kind != Kind::CounterSet && kind != Kind::Incoming;
}

// Whether an entry issues its number (invariant 4): "vergeben", "übernommen", and "nicht
// eingefügt" without a reference (a counter used up by a crash: the number's only entry). A
// "nicht eingefügt" with a reference is a note on the issuing entry, no second issue. Only
// issuing entries count for numbers issued twice, and for the first and last number.
inline bool IssuesNumber(Kind kind, int64_t refers_to) {
    return kind == Kind::Issued || kind == Kind::TakenOver ||
           (kind == Kind::NotPlaced && refers_to == 0);
}

// Why the entry at `position` of a chain breaks it (German, after "Eintrag N"), or nothing:
// the one wording of both stores.
inline std::optional<std::string> ChainFault(int64_t position, int64_t stored_sequence,
                                             bool hash_matches) {
    if (stored_sequence != position)
        return stored_sequence > position
                   ? "fehlt (es folgt Eintrag " + std::to_string(stored_sequence) + ")"
                   : "steht an falscher Stelle (gelesen: Eintrag " +
                         std::to_string(stored_sequence) + ")";
    if (!hash_matches) return std::string("wurde geändert (Prüfsumme stimmt nicht)");
    return std::nullopt;
}

struct Entry {
    int64_t sequence = 0;  // 1 for the first entry of a journal, then one more each
    Kind kind = Kind::Issued;
    std::string number;   // the number text (empty for CounterSet)
    int64_t counter = 0;  // the counter value the number was composed from
    std::string range = kDefaultRange;
    LocalTime local_time;  // issue time, local
    LocalTime utc_time;    // the same moment in UTC
    std::string application;
    std::string user;       // Windows logon name
    std::string machine;    // computer name
    std::string reason;     // Voided: why; NotPlaced: the placing failure; else empty
    int64_t refers_to = 0;  // Voided: sequence of the entry voided; else 0
    // The period of a range that restarts ("2027", "2027-01"); empty for ranges that never do.
    // Stored and hashed only when set, so entries without one read and hash as before.
    std::string period;
    // EInvoice: the archived XML's file name and its SHA-256 (64 hex digits). Stored and hashed
    // only when set, as the period is.
    std::string file;
    std::string file_sha256;
    // EInvoice with its hybrid PDF: the archived PDF's name and SHA-256, stored and hashed only
    // when set, after the XML's.
    std::string pdf_file;
    std::string pdf_sha256;
    std::string hash;  // ChainHash(previous entry's hash, this entry), 64 hex digits
};

// The chain's anchor: the "previous hash" of a journal's first entry.
inline const std::string kFirstPreviousHash(64, '0');

// An entry's fields as the stores write them, in the order of Entry: the one form that the
// canonical text and the file's line are written from, and that the check's fast reading fills
// from a line in place. Numbers and times stand as Entry's writers render them.
struct EntryFields {
    std::string_view sequence, kind, number, counter, range, local_time, utc_time, application,
        user, machine, reason, refers_to, period, file, file_sha256, pdf_file, pdf_sha256;
};

// Appends the text the hash covers: every field but the hash, in the order of Entry, each as
// "<byte length>:<UTF-8 text>;" so no field's content can shift another's. The period, an
// e-invoice's file and checksum and its hybrid PDF's, only when set, so entries without them
// hash as before.
inline void AppendCanonicalText(std::string& text, const EntryFields& f) {
    auto field = [&text](std::string_view value) {
        char digits[20];
        char* end = digits + sizeof digits;
        char* d = end;
        for (size_t v = value.size(); d == end || v > 0; v /= 10)
            *--d = static_cast<char>('0' + v % 10);
        text.append(d, end);
        text += ':';
        text += value;
        text += ';';
    };
    for (std::string_view value :
         {f.sequence, f.kind, f.number, f.counter, f.range, f.local_time, f.utc_time, f.application,
          f.user, f.machine, f.reason, f.refers_to})
        field(value);
    if (!f.period.empty()) field(f.period);
    if (!f.file.empty()) {
        field(f.file);
        field(f.file_sha256);
    }
    if (!f.pdf_file.empty()) {
        field(f.pdf_file);
        field(f.pdf_sha256);
    }
}

// Calls `with(fields)` on the entry's fields as text.
template <typename With>
auto WithFields(const Entry& e, With&& with) {
    const std::string sequence = std::to_string(e.sequence), counter = std::to_string(e.counter),
                      refers_to = std::to_string(e.refers_to),
                      local_time = FormatLogTime(e.local_time),
                      utc_time = FormatUtcTime(e.utc_time);
    return with(EntryFields{sequence, KindText(e.kind), e.number, counter, e.range, local_time,
                            utc_time, e.application, e.user, e.machine, e.reason, refers_to,
                            e.period, e.file, e.file_sha256, e.pdf_file, e.pdf_sha256});
}

// The text the hash covers (AppendCanonicalText). Stores that cannot keep every character (the
// file's ANSI code page) hash the entry as it reads back.
inline std::string CanonicalText(const Entry& e) {
    std::string text;
    WithFields(e, [&text](const EntryFields& f) { AppendCanonicalText(text, f); });
    return text;
}

// The entry's hash: SHA-256 over the previous entry's hash (hex), a line feed and the entry's
// canonical text, which is put together in `buffer`.
inline Sha256::Digest ChainDigest(std::string_view previous_hash, const EntryFields& f,
                                  std::string& buffer) {
    buffer.clear();
    AppendCanonicalText(buffer, f);
    Sha256 sha;
    sha.Update(previous_hash);
    sha.Update("\n");
    sha.Update(buffer);
    return sha.Finish();
}

// The entry's hash as stored: 64 hex digits.
inline std::string ChainHash(std::string_view previous_hash, const Entry& e) {
    std::string buffer;
    return ToHex(
        WithFields(e, [&](const EntryFields& f) { return ChainDigest(previous_hash, f, buffer); }));
}

// Why counters are missing from a range's sequence, or why a number in it is not in use.
enum class GapReason {
    Unexplained,
    Voided,      // the number is voided
    NotPlaced,   // placing it failed
    CounterSet,  // the user set the counter past it
};

struct Gap {
    std::string range;
    int64_t first_counter = 0;  // the run of counters first..last
    int64_t last_counter = 0;
    GapReason reason = GapReason::Unexplained;
    std::string period;  // empty for a range that never restarts
};

struct Duplicate {
    std::string number;
    std::vector<int64_t> sequences;  // every entry that issued it
};

// The first entry at which the chain fails, and how.
struct BrokenChain {
    int64_t sequence = 0;  // the sequence the entry should have had (position from 1)
    std::string what;      // German, from ChainFault
    std::string range;     // the chain's range where a store keeps one chain per range
};

// A line of vexolog.csv that the journal does not bear out, or an issued number whose log
// line is missing.
// An archived e-invoice that does not match its journal entry.
struct ArchiveProblem {
    int64_t sequence = 0;  // the "E-Rechnung" or "Eingang" entry
    std::string number;
    std::string file;
    std::string what;       // German: "fehlt im Archiv", "wurde geändert (SHA-256 ...)"
    bool incoming = false;  // a received e-invoice's original
};

struct LogDifference {
    int64_t log_line = 0;  // 1-based line of vexolog.csv, header included; 0 when missing
    int64_t sequence = 0;  // the journal entry concerned; 0 when none
    std::string what;      // German
};

// What a whole reading of the journal finds; the files and the team fill it alike.
struct CheckReport {
    int64_t entries = 0;
    int64_t issued = 0;  // Issued and TakenOver
    int64_t not_placed = 0;
    int64_t voided = 0;
    int64_t counter_sets = 0;
    int64_t einvoices = 0;
    int64_t incoming = 0;  // "Eingang": received e-invoices, outside every range
    std::vector<std::string> ranges;
    std::string first_number;  // the numbers of the first and last issuing entry
    std::string last_number;
    std::optional<BrokenChain> broken;
    std::vector<Duplicate> duplicates;
    std::vector<Gap> gaps;
    std::vector<LogDifference> log_differences;
    std::vector<ArchiveProblem> archive_problems;

    // Intact chain, no number issued twice and every archived e-invoice as recorded: the exit
    // status 0 of "vexo check".
    bool Passed() const { return !broken && duplicates.empty() && archive_problems.empty(); }
};

}  // namespace vexo::journal
