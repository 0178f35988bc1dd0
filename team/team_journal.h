#pragma once

// A range's journal in the database (vexo_journal), the storage seam the core's ledger rules
// work through: entries added under the range's row lock, each chained to the one before; the
// void, the other entries, a log kept before there was a journal taken over; and the
// e-invoices bound to the numbers with their archive and the seller settings.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "einvoice_ledger.h"
#include "incoming_ledger.h"
#include "journal.h"
#include "log_rows.h"
#include "team_log.h"

namespace vexo::team {

struct ChainHead;

class TeamJournal {
public:
    TeamJournal(TeamConnection& connection, TeamLog& log) : c_(connection), log_(log) {}

    // A journal entry of this PC, now, in `range`; Seal numbers and hashes it.
    journal::Entry NewEntry(const std::string& range, journal::Kind kind,
                            const std::string& application);
    static void Seal(journal::Entry& entry, const ChainHead& head);
    // Takes the range's row lock and reads the head of its journal (inside a transaction).
    ChainHead LockChain(const std::string& range);
    // The query of a chain's head, the range's last entry by its key (read backwards through
    // the key's index, whatever the server's statistics say), for the range `range_sql`
    // names: a parameter or a column of an outer query.
    static std::string ChainHeadSql(const std::string& range_sql);
    void Append(const journal::Entry& entry);
    // A "Zähler gesetzt" to `next_counter` after `head`.
    void RecordCounterSet(const std::string& range, const ChainHead& head, int64_t next_counter,
                          const std::string& application);
    // A range with a log but no journal yet (kept before there was one): its log rows become
    // the journal's first entries after `head`. Returns the new head.
    ChainHead TakeOverLog(const std::string& range, ChainHead head);
    // The entries of the number in the range that issued it, or in `range` when none did.
    std::vector<journal::Entry> EntriesOf(const std::string& range, const std::string& number);

    // Records the number as voided with `reason` in the chain of the range that issued it, and
    // marks its log row so; a number never issued, or voided already, is refused. `range`
    // names the failures.
    void Void(const std::string& range, const std::string& number, const std::string& reason,
              const std::string& application);
    // The numbers voided in every range, with their reasons.
    std::map<std::string, std::string> ReadVoided();
    // `count` entries of the range's journal after `after_sequence`, in sequence order; their
    // archives' problems are kept for TakeArchiveProblems.
    std::vector<journal::Entry> ReadJournal(const std::string& range, int64_t after_sequence,
                                            int64_t count);
    std::vector<journal::ArchiveProblem> TakeArchiveProblems();

    // E-invoices of the range (team_einvoice.cpp): the archive table vexo_einvoices holds each
    // XML with its input, keyed by its "E-Rechnung" entry; the PCs may add and read, never
    // change. The seller settings are vexo_seller, the same for every PC.
    NumberRecord LookUpNumber(const std::string& range, const std::string& number);
    // The numbers drawn for an e-invoice of this input and never bound (vexo_einvoice_draws:
    // what each was drawn for, covered by its issuing entry's hash).
    std::vector<journal::Entry> FindOpenDrawsFor(const std::string& input_sha256);
    // Whether the database keeps what numbers are drawn for (one from before does not until
    // "vexo team init"); where it does not, a number is drawn as for a macro.
    bool HasEInvoiceDraws();
    // The numbers drawn for an e-invoice that nothing refers to yet (no "E-Rechnung", void or
    // "nicht eingefügt"): the open items, for the log viewer.
    OpenNumbers ReadOpenNumbers();
    // Inside the transaction: `issued` was drawn for its input_sha256.
    void RecordDrawnFor(const journal::Entry& issued);
    // One transaction under the range's row lock: checked, recorded and archived, or nothing.
    Bound BindEInvoice(const EInvoiceToBind& einvoice);
    // The "E-Rechnung" entry of the credit note that cancels `number`, in any range.
    std::optional<journal::Entry> FindCreditNoteOf(const std::string& number);
    Archived ReadArchived(const journal::Entry& entry);
    SellerTerms ReadSellerTerms();
    void SaveSellerTerms(const SellerTerms& terms);
    void CreateEInvoiceTables();
    // Whether vexo_einvoices has the hybrid PDF's columns (a database before them has not), and
    // the refusal where it has not.
    bool HasEInvoicePdf();
    void CheckPdfArchive();

    // Received e-invoices (team_einvoice.cpp): recorded in the chain of `range` (the PC's),
    // each file as it came in vexo_incoming under its "Eingang" entry; one transaction.
    IncomingArchived ArchiveIncoming(const std::string& range, const IncomingFile& file);
    // The "Eingang" entries of every range, oldest first, their files checked.
    std::vector<journal::Entry> IncomingOnRecord();

private:
    // Fills the "Eingang" entries' file name and checksum from vexo_incoming and checks each
    // file against them into archive_problems_.
    void CompleteIncoming(std::vector<journal::Entry>& entries);
    // Fills the "E-Rechnung" entries' archive name and checksum from the archive table (which
    // the chain's hash covers) and checks each XML against them into archive_problems_.
    void CompleteEInvoices(std::vector<journal::Entry>& entries);
    // Fills the issuing entries' input checksums from vexo_einvoice_draws.
    void CompleteDraws(std::vector<journal::Entry>& entries);

    TeamConnection& c_;
    TeamLog& log_;
    std::vector<journal::ArchiveProblem> archive_problems_;
    std::optional<bool> einvoice_pdf_;
    std::optional<bool> einvoice_draws_;
};

}  // namespace vexo::team
