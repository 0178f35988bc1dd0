#pragma once

// E-invoices received: the original bytes archived as they came, and an "Eingang" entry in the
// journal's chain that names the archived file, its SHA-256 and what was read and judged of
// it. An incoming entry belongs to no range and holds no number of ours: `number` is the
// sender's own number (BT-1). This part knows nothing of the invoice model: the caller hands
// over what it read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal.h"

namespace vexo {

// The files' archive of what was received: "Eingang" beside vexo.ini.
inline constexpr char kIncomingFolderName[] = "Eingang";
std::string IncomingFolder();  // ends with the separator

// What the journal keeps of a received e-invoice besides the file: the sender (BT-27), their
// number (BT-1), date (BT-2), amount with VAT (BT-112) and currency (BT-5), the profile, the
// verdict and the versions of the rules that made it.
struct IncomingFacts {
    std::string sender;
    std::string number;
    std::string date;
    std::string total;
    std::string currency;
    std::string profile;
    std::string verdict;
    std::string rules;
};

// The facts as the entry's `reason` holds them ("Absender: …| Datum: …"), and back. The
// labels are part of the hashed record and never change.
std::string IncomingReason(const IncomingFacts& facts);
IncomingFacts FactsOf(const journal::Entry& entry);

// A received file to archive: its bytes as they came and the extension they are kept under.
struct IncomingFile {
    std::string bytes;
    bool pdf = false;
    IncomingFacts facts;
    std::string application;
};

// The "Eingang" entries among the journal's bytes (only their lines are parsed).
std::vector<journal::Entry> IncomingEntries(std::string_view journal_bytes);

// What archiving found among the entries on record.
struct IncomingMatch {
    std::optional<journal::Entry> same_bytes;   // archived already: nothing is written
    std::optional<journal::Entry> same_number;  // the same sender and number, other bytes
};
IncomingMatch MatchIncoming(const std::vector<journal::Entry>& on_record,
                            const IncomingFacts& facts, const std::string& sha256);

// The archive name of the entry `sequence`: "000012 RE-4711.xml" (".pdf" for a hybrid);
// characters a file name cannot hold made '_'.
std::string IncomingName(int64_t sequence, const std::string& their_number, bool pdf);

// The entry to append (sequence, times and hash are the journal's).
journal::Entry IncomingEntry(const IncomingFile& file, const std::string& sha256, int64_t sequence);

// The outcome for the user.
struct IncomingArchived {
    journal::Entry entry;  // the new entry, or the earlier one when `same`
    bool same = false;
    std::optional<journal::Entry> same_number;  // the earlier entry of this sender and number
};
// "Bereits am … unter Eintrag … archiviert" and the warning for the same sender and number.
std::string SameBytesText(const journal::Entry& earlier);
std::string SameNumberText(const journal::Entry& earlier);

// The check of an archived original against its entry: missing or changed is a problem.
void CheckIncomingArchived(const journal::Entry& entry, const std::optional<std::string>& bytes,
                           journal::CheckReport& report);
// The files' archive checked against the journal's "Eingang" entries.
void CheckFileIncoming(std::string_view journal_bytes, journal::CheckReport& report);

// The files' store, under the data lock: archives the bytes first, then appends the entry;
// all or nothing. The same bytes again write nothing.
IncomingArchived ArchiveFileIncoming(const IncomingFile& file);

}  // namespace vexo
