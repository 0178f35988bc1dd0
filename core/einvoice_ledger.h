#pragma once

// E-invoices bound to the ledger: an issued number carries at most one e-invoice at a time,
// recorded as an "E-Rechnung" entry (the XML's archive name and SHA-256 in the chain) that
// refers to the number's issuing entry; the XML and its input are archived under the number.
// The files keep the archive in a folder beside the journal, the team in a table. This part
// knows nothing of the invoice model: it takes the XML and the canonical input as bytes.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "journal.h"
#include "sha256.h"  // Sha256Hex

namespace vexo {

// The files' archive: "E-Rechnungen" beside vexo.ini, with "<number>.xml" and "<number>.json".
inline constexpr char kArchiveFolderName[] = "E-Rechnungen";
std::string ArchiveFolder();  // ends with the separator

// The archive itself, one file in that folder appended to under the data lock, one flushed
// write per e-invoice: each record a header line "VEXO-ARCHIV;<its offset>;<size>;<archive
// name>", the content and a trailer line "VEXO-ENDE;<its offset>". Only a crash during an
// append leaves a record torn, at the end; the next append cuts it off. Earlier versions kept
// one file per archive name in the folder: those are read as before.
inline constexpr char kArchiveFileName[] = "Archiv.vexo";
std::string ArchiveFilePath();
// Appends the records (archive name, content) in one flushed write; false when it cannot, and
// nothing of them stands then.
bool AppendToArchive(const std::vector<std::pair<std::string, std::string>>& records);
// The records of the archive file's bytes by archive name (the last of a name), pointing into
// `bytes`; a torn record at the end is left out.
std::map<std::string, std::string_view> ArchiveRecords(std::string_view bytes);
// What is archived under `name`: the archive file's last record of it, else the file of that
// name in the folder; nullopt when neither is there.
std::optional<std::string> ReadArchivedFile(const std::string& name);

// The archive name of the `version`th e-invoice of `number` (1 for the first): "RE-0001.xml",
// then "RE-0001 (2).xml", …; characters a file name cannot hold made '_'.
std::string ArchiveName(const std::string& number, int version);
// The input archived beside it: the same name ending in ".json"; the hybrid PDF in ".pdf".
std::string JsonNameOf(const std::string& archive_name);
std::string PdfNameOf(const std::string& archive_name);

// What the ledger holds of one number.
struct NumberRecord {
    std::optional<journal::Entry> issued;      // the entry that issued it
    std::optional<journal::Entry> voided;      // voided
    std::optional<journal::Entry> not_placed;  // used up without being placed
    std::vector<journal::Entry> einvoices;     // its e-invoices, first to last
};
NumberRecord RecordOf(const std::vector<journal::Entry>& entries);
// Whether the number was drawn for an e-invoice that was never bound to it, and still may be:
// neither voided nor "nicht eingefügt" (an open item of the check).
bool IsOpenDraw(const NumberRecord& record);

// An e-invoice to bind to an issued number.
struct EInvoiceToBind {
    std::string range;  // where the number was issued (team: the range's own chain)
    std::string number;
    std::string xml;                 // the bytes written
    std::string json;                // the completed input, for the credit note that may cancel it
    std::optional<std::string> pdf;  // the hybrid PDF carrying `xml`, archived beside it
    bool replace = false;
    bool cancels = false;   // a credit note cancelling an invoice: `reason` names it
    std::string cancelled;  // the number a credit note cancels, refused once it has one
    std::string reason;     // why it replaces the number's earlier e-invoice, or what it cancels
    std::string application;
    // Called by the binding after the archive holds it and before its entry is recorded: what
    // must be on the disk ahead of the entry (the files beside the document, written meanwhile)
    // is awaited there. Throws to record nothing.
    std::function<void()> before_recorded;
};

struct Bound {
    journal::Entry entry;  // the "E-Rechnung" entry (the earlier one when `same`)
    bool same = false;     // the number already carries exactly this XML: nothing recorded
};

// The refusal of an e-invoice whose content differs from the one the number carries, without
// replacement: its caller may ask for the reason and try again with it.
class ReplacementRefused : public Error {
public:
    ReplacementRefused(const std::string& message, journal::Entry on_record)
        : Error(message), earlier(std::move(on_record)) {}
    journal::Entry earlier;  // the e-invoice on record
};

// What binding `e` to its number does, decided once from the number's `record` read under the
// lock: nothing when the number carries this very XML already (`same`, the earlier entry; with
// a PDF asked for, a PDF as well: the same XML without one gets a new entry that adds the PDF),
// else the "E-Rechnung" entry to append (`entry`). Refuses (vexo::Error, German, "nothing
// changed") a number never issued, voided or not placed, and one whose e-invoice differs
// without replacement (ReplacementRefused) or without a reason.
struct BindingDecision {
    std::optional<journal::Entry> same;
    journal::Entry entry;
};
BindingDecision DecideBinding(const NumberRecord& record, const EInvoiceToBind& e,
                              const std::string& sha256);

// The reason recorded when an e-invoice on record gets its hybrid PDF.
inline constexpr char kPdfAddedReason[] = "PDF/A-3 (ZUGFeRD) zur E-Rechnung ergänzt";

// What an archived e-invoice holds.
struct Archived {
    std::optional<std::string> xml;  // nullopt when missing
    std::optional<std::string> json;
    std::optional<std::string> pdf;  // nullopt when missing or when the entry names none
};

// The check of archived e-invoices against their entries: a missing or changed XML, or PDF
// where the entry names one, becomes a problem in `report` (and so a failed check).
void CheckArchived(const journal::Entry& entry, const std::optional<std::string>& xml,
                   const std::optional<std::string>& pdf, journal::CheckReport& report);
// The files' archive checked against the "E-Rechnung" entries of the journal's bytes.
void CheckFileArchive(std::string_view journal_bytes, journal::CheckReport& report);
// The "E-Rechnung" entries among the journal's bytes (only their lines are parsed).
std::vector<journal::Entry> EInvoiceEntries(std::string_view journal_bytes);

// A credit note's note (its BT-22) and the start of its "E-Rechnung" entry's reason:
// "Gutschrift zur Rechnung <number>[: <reason>]".
std::string CreditNoteNote(const std::string& number, const std::string& reason);
// Whether the "E-Rechnung" entry `e` binds a credit note cancelling `number`: the first
// e-invoice of its own number, whose reason begins with that note.
bool CancelsNumber(const journal::Entry& e, const std::string& number);
// The credit note of `number` among "E-Rechnung" entries, the first on record; nullopt for none.
std::optional<journal::Entry> CreditNoteAmong(const std::vector<journal::Entry>& einvoices,
                                              const std::string& number);
// The refusal of a second credit note for `number`, naming the one on record.
std::string SecondCreditNoteText(const std::string& number, const journal::Entry& earlier);

// The message when a number that carries an e-invoice is to be voided.
std::string VoidOfEInvoiceText(const std::string& number);

// The seller settings: business terms of BG-4, BG-6 and BG-16 by their EN 16931 id.
using SellerTerms = std::map<std::string, std::string>;
// [Rechnungssteller] of vexo.ini (keys::kSeller); its keys are business term ids ("BT-27").
SellerTerms ReadFileSellerTerms();
// Sets `terms` (an empty value removes the key) in one write of vexo.ini.
void WriteFileSellerTerms(const SellerTerms& terms);

}  // namespace vexo
