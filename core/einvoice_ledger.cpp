/*
 * Keeps the e-invoice archive and the rules that bind an e-invoice to an issued number. The
 * archive is one file: a fixed header, then records, each framed by a header line giving its own
 * offset, content size and name, and by a trailer repeating that offset. That framing lets the
 * file be walked forward from the first record or backward from its end. AppendToArchive cuts a
 * torn last record before appending; ReadArchivedFile finds the newest record of a name from the
 * end; CheckFileArchive compares each e-invoice entry of the journal with what is archived.
 * RecordOf folds a number's journal entries into one NumberRecord, which IsOpenDraw and
 * DecideBinding judge.
 */
#include "einvoice_ledger.h"

#include <algorithm>
#include <cstring>

#include "error.h"
#include "file_names.h"
#include "files.h"
#include "journal_check.h"
#include "journal_file.h"
#include "ledger_rules.h"
#include "settings.h"
#include "sha256.h"

namespace vexo {

// Ends with the path separator, so a file name can be appended directly.
std::string ArchiveFolder() {
    return GetDataFolder() + kArchiveFolderName + kPathSeparator;
}

namespace {

// Content is located by the size in its header, not by searching for a mark, so a record may hold
// any bytes.
constexpr std::string_view kArchiveHeader = "Vexo: Archiv der E-Rechnungen\r\n";
constexpr std::string_view kRecordStart = "VEXO-ARCHIV;";
constexpr std::string_view kRecordEnd = "\r\nVEXO-ENDE;";
// Bytes read when parsing a record header; a header line longer than this has no line end in what
// is read and parses as no record.
constexpr size_t kLongestHeader = 64 + 1024;  // the numbers and a long archive name

// Only decimal digits, no sign, at most 19 of them, so the value always fits in 64 bits; empty
// text or any other character fails.
bool ParseCount(std::string_view text, uint64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// The trailer repeats the record's start offset, which is how RecordEndingAt steps backward: a
// record starting at 31 ends with the 16 bytes "\r\nVEXO-ENDE;31\r\n".
std::string Trailer(uint64_t offset) {
    return std::string(kRecordEnd) + std::to_string(offset) + "\r\n";
}

// The record whose header starts `at` (its first bytes in `head`): the content's offset and
// size and the archive name; nullopt for no whole header of a record standing there.
struct RecordHead {
    uint64_t start = 0;  // of the header
    uint64_t content = 0;
    uint64_t size = 0;
    std::string name;
};
// The offset written in the header must equal `at`, so a header read at any other position does
// not parse. The name is everything after the second ';' and may itself hold ';'. Example:
// "VEXO-ARCHIV;31;100;a.xml\r\n" at 31 has its line end at 24, giving content at 57 and size 100.
std::optional<RecordHead> ParseHead(std::string_view head, uint64_t at) {
    if (head.substr(0, kRecordStart.size()) != kRecordStart) return std::nullopt;
    size_t line_end = head.find("\r\n");
    if (line_end == std::string_view::npos) return std::nullopt;
    std::string_view fields = head.substr(kRecordStart.size(), line_end - kRecordStart.size());
    size_t first = fields.find(';'), second = fields.find(';', first + 1);
    uint64_t offset = 0;
    RecordHead r;
    if (second == std::string_view::npos || !ParseCount(fields.substr(0, first), offset) ||
        offset != at || !ParseCount(fields.substr(first + 1, second - first - 1), r.size))
        return std::nullopt;
    r.name = fields.substr(second + 1);
    r.start = at;
    r.content = at + line_end + 2;
    return r;
}

// Walks the archive file's records from the first, reading through `read(offset, size)`;
// `visit(head)` for each whole one. Returns where the last whole record ends.
template <typename Read, typename Visit>
uint64_t WalkArchive(uint64_t file_size, Read&& read, Visit&& visit) {
    // Each step needs a parsable header and that start's exact trailer right after the content,
    // and the walk stops at the first record failing either. In the example, the record at 31 ends
    // at 57 + 100 + 16 = 173, where the next one is looked for.
    uint64_t at = kArchiveHeader.size();
    while (at < file_size) {
        auto head = ParseHead(read(at, kLongestHeader), at);
        if (!head) break;
        const std::string trailer = Trailer(at);
        uint64_t end = head->content + head->size + trailer.size();
        if (end > file_size || read(head->content + head->size, trailer.size()) != trailer) break;
        visit(*head);
        at = end;
    }
    return std::min(at, file_size);
}

// The record that ends at `end` with its trailer, read through `read(offset, size)`; nullopt
// when what ends there is no whole record's trailer (a torn record, or the file's header).
template <typename Read>
std::optional<RecordHead> RecordEndingAt(uint64_t end, Read&& read) {
    // Only the last 64 bytes are read: the trailer mark, up to 19 digits and the line end fit in
    // them.
    const uint64_t from = end > 64 ? end - 64 : 0;
    const std::string tail = read(from, static_cast<size_t>(end - from));
    const size_t trailer = tail.rfind(kRecordEnd);
    uint64_t start = 0;
    if (trailer == std::string::npos || tail.size() < 2 ||
        tail.compare(tail.size() - 2, 2, "\r\n") != 0 ||
        !ParseCount(std::string_view(tail).substr(trailer + kRecordEnd.size(),
                                                  tail.size() - 2 - trailer - kRecordEnd.size()),
                    start))
        return std::nullopt;
    // The trailer's offset is confirmed by parsing the header there and requiring that this record
    // end exactly at `end`, so bytes that merely look like a trailer are not taken for one.
    auto head = ParseHead(read(start, kLongestHeader), start);
    if (!head || head->content + head->size + Trailer(start).size() != end) return std::nullopt;
    return head;
}

// Reads `size` bytes at `offset` of the file, fewer at its end.
auto ReaderOf(const std::string& path) {
    // The path is captured by value, so the reader does not depend on the string it was made from.
    return [path](uint64_t offset, size_t size) {
        std::string bytes;
        files::ReadAt(path, offset, size, bytes);
        return bytes;
    };
}

}  // namespace

std::string ArchiveFilePath() {
    return ArchiveFolder() + kArchiveFileName;
}

// Returns false on any failure; all records are composed first and handed to a single Write.
bool AppendToArchive(const std::vector<std::pair<std::string, std::string>>& records) {
    const std::string path = ArchiveFilePath();
    if (!files::CreateDirectories(ArchiveFolder())) return false;
    files::AppendFile file;
    if (file.Open(path, kArchiveHeader) != files::AppendFile::Result::Opened) return false;
    std::optional<uint64_t> size = file.Size();
    if (!size || *size < kArchiveHeader.size()) return false;
    auto read = ReaderOf(path);
    // A file of another kind under this name is never cut.
    if (read(0, kArchiveHeader.size()) != kArchiveHeader) return false;
    // The file ends with a whole record's trailer, or a crash tore the last one: cut off.
    if (*size > kArchiveHeader.size() && !RecordEndingAt(*size, read)) {
        // Cut back to the end of the last whole record found from the first, so new records follow
        // whole ones and the offsets they name stay true.
        const uint64_t whole = WalkArchive(*size, read, [](const RecordHead&) {});
        if (!file.TruncateTo(whole)) return false;
        size = whole;
    }
    std::string bytes;
    uint64_t at = *size;
    for (const auto& [name, content] : records) {
        // Each header names its own absolute offset: the size after any cut plus the bytes already
        // composed in this batch.
        const uint64_t start = at + bytes.size();
        bytes += std::string(kRecordStart) + std::to_string(start) + ";" +
                 std::to_string(content.size()) + ";" + name + "\r\n";
        bytes += content;
        bytes += Trailer(start);
    }
    return file.Write(bytes, true);
}

// The views point into `bytes`, which must outlive the map. A name archived more than once maps to
// its last record, the newest; bytes without the archive header give an empty map.
std::map<std::string, std::string_view> ArchiveRecords(std::string_view bytes) {
    std::map<std::string, std::string_view> records;
    if (bytes.substr(0, kArchiveHeader.size()) != kArchiveHeader) return records;
    WalkArchive(
        bytes.size(), [&](uint64_t at, size_t n) { return std::string(bytes.substr(at, n)); },
        [&](const RecordHead& h) { records[h.name] = bytes.substr(h.content, h.size); });
    return records;
}

std::optional<std::string> ReadArchivedFile(const std::string& name) {
    const std::string path = ArchiveFilePath();
    std::optional<uint64_t> size = files::FileSize(path);
    if (size && *size > kArchiveHeader.size()) {
        auto read = ReaderOf(path);
        // From the last record back, each trailer naming its record's start: the newest of a
        // name is found first, and a recent e-invoice at once.
        uint64_t end = *size;
        while (end > kArchiveHeader.size()) {
            auto head = RecordEndingAt(end, read);
            if (!head) break;
            if (head->name == name) return read(head->content, static_cast<size_t>(head->size));
            end = head->start;
        }
        if (end > kArchiveHeader.size()) {  // a torn record at the end: walked from the first
            std::optional<std::string> found;
            WalkArchive(*size, read, [&](const RecordHead& h) {
                // Each later match overwrites `found`, so the newest whole record of the name
                // wins.
                if (h.name == name) found = read(h.content, static_cast<size_t>(h.size));
            });
            if (found) return found;
        }
    }
    // Not found in the archive file: read as a separate file of that name in the archive folder.
    return files::ReadAll(ArchiveFolder() + name);
}

// Version 1 is the plain form file name; later versions get " (N)" before the last four
// characters, so version 2 of "RE-7.xml" is "RE-7 (2).xml".
std::string ArchiveName(const std::string& number, int version) {
    std::string name = FormFileName(number);
    if (version > 1) name.insert(name.size() - 4, " (" + std::to_string(version) + ")");
    return name;
}

// Both this and PdfNameOf swap the last four characters, the ".xml" of an archive name, so "RE-7
// (2).xml" gives "RE-7 (2).json" or "RE-7 (2).pdf".
std::string JsonNameOf(const std::string& archive_name) {
    return archive_name.substr(0, archive_name.size() - 4) + ".json";
}

std::string PdfNameOf(const std::string& archive_name) {
    return archive_name.substr(0, archive_name.size() - 4) + ".pdf";
}

// Only the first issued or taken-over, not-placed and voided entry counts. Every e-invoice entry
// is kept in journal order, so einvoices.back() is the latest binding.
NumberRecord RecordOf(const std::vector<journal::Entry>& entries) {
    NumberRecord r;
    for (const journal::Entry& e : entries) {
        switch (e.kind) {
            case journal::Kind::Issued:
            case journal::Kind::TakenOver:
                if (!r.issued) r.issued = e;
                break;
            case journal::Kind::NotPlaced:
                // The files record a number used up by a crash only as not placed.
                if (!r.not_placed) r.not_placed = e;
                break;
            case journal::Kind::Voided:
                if (!r.voided) r.voided = e;
                break;
            case journal::Kind::EInvoice: r.einvoices.push_back(e); break;
            case journal::Kind::CounterSet:
            case journal::Kind::Incoming: break;
        }
    }
    return r;
}

// A number drawn for an input (its entry carries that input's hash) that no e-invoice, void or
// not-placed entry has closed yet.
bool IsOpenDraw(const NumberRecord& r) {
    return r.issued && !r.issued->input_sha256.empty() && r.einvoices.empty() && !r.voided &&
           !r.not_placed;
}

BindingDecision DecideBinding(const NumberRecord& r, const EInvoiceToBind& e,
                              const std::string& sha256) {
    const std::string nothing = " Es wurde nichts geschrieben und nichts vergeben.";
    // Refusals come in this order, so a number both voided and not placed is reported as voided.
    if (r.voided)
        throw Error("Die Nummer " + e.number + " wurde am " + FormatLogTime(r.voided->local_time) +
                    " storniert (" + journal::EntryPlace(*r.voided) +
                    ") und kann keine E-Rechnung tragen." + nothing);
    if (r.not_placed)
        throw Error("Die Nummer " + e.number + " ist als \"nicht eingefügt\" verbucht (" +
                    journal::EntryPlace(*r.not_placed) + ") und kann keine E-Rechnung tragen." +
                    nothing);
    if (!r.issued)
        throw Error("Die Nummer " + e.number + " wurde " +
                    (e.range.empty() ? std::string() : "im Nummernbereich \"" + e.range + "\" ") +
                    "nie vergeben. Eine E-Rechnung trägt nur eine vergebene Nummer; ohne --nummer "
                    "zieht \"vexo erechnung\" die nächste." +
                    nothing);
    BindingDecision d;
    bool pdf_added = false;
    if (!r.einvoices.empty()) {
        const journal::Entry& last = r.einvoices.back();
        // Same XML, and either no PDF asked for or one already recorded: `same` is set and `entry`
        // stays empty, so nothing is recorded.
        if (last.file_sha256 == sha256 && (!e.pdf || !last.pdf_file.empty())) {
            d.same = last;
            return d;
        }
        pdf_added = last.file_sha256 == sha256;  // the PDF added to the same XML
        if (!pdf_added && !e.replace)
            throw ReplacementRefused(
                "Die Nummer " + e.number + " trägt bereits die E-Rechnung " + last.file + " vom " +
                    FormatLogTime(last.local_time) + " (" + journal::EntryPlace(last) +
                    ") mit anderem Inhalt. Eine geänderte Rechnung unter derselben Nummer "
                    "schreibt Vexo nur mit --ersetzen und --grund TEXT; beide Fassungen bleiben "
                    "dann im Archiv." +
                    nothing,
                last);
        // A replacement needs a reason with some character other than space or tab.
        if (!pdf_added && e.reason.find_first_not_of(" \t") == std::string::npos)
            throw Error("Bitte geben Sie mit --grund an, warum die E-Rechnung " + e.number +
                        " ersetzt wird." + nothing);
    }
    journal::Entry& entry = d.entry;
    entry.kind = journal::Kind::EInvoice;
    entry.number = r.issued->number;
    entry.counter = r.issued->counter;
    entry.range = r.issued->range;
    entry.period = r.issued->period;
    entry.refers_to = r.issued->sequence;
    entry.application = e.application;
    // The first binding carries no reason unless it is a credit note; a PDF added without a
    // replacement gets kPdfAddedReason instead.
    entry.reason = r.einvoices.empty() && !e.cancels ? std::string() : e.reason;
    if (pdf_added && !e.replace) entry.reason = kPdfAddedReason;
    // Versions count from 1: with two e-invoices already bound, the new file is version 3, named
    // with " (3)".
    entry.file = ArchiveName(r.issued->number, static_cast<int>(r.einvoices.size()) + 1);
    entry.file_sha256 = sha256;
    if (e.pdf) {
        entry.pdf_file = PdfNameOf(entry.file);
        entry.pdf_sha256 = Sha256Hex(*e.pdf);
    }
    return d;
}

// Each problem found, for the XML and for the PDF when the entry names one, is appended to
// `report`; missing bytes are passed on as nullopt for ArchivedFileProblem to judge.
void CheckArchived(const journal::Entry& entry, const std::optional<std::string>& xml,
                   const std::optional<std::string>& pdf, journal::CheckReport& report) {
    auto check = [&](const std::string& file, const std::string& sha,
                     const std::optional<std::string>& bytes) {
        if (auto problem = journal::ArchivedFileProblem(entry, file, sha, bytes, false))
            report.archive_problems.push_back(std::move(*problem));
    };
    check(entry.file, entry.file_sha256, xml);
    if (!entry.pdf_file.empty()) check(entry.pdf_file, entry.pdf_sha256, pdf);
}

std::vector<journal::Entry> EInvoiceEntries(std::string_view bytes) {
    return journal::FileEntriesOfKind(bytes, journal::Kind::EInvoice);
}

void CheckFileArchive(std::string_view journal_bytes, journal::CheckReport& report) {
    std::vector<journal::Entry> entries = EInvoiceEntries(journal_bytes);
    // Without any e-invoice entry, the archive is not opened at all.
    if (entries.empty()) return;
    files::FileView archive;
    archive.Open(ArchiveFilePath());
    // The views in `records` point into archive.bytes(), so `archive` must stay open while they
    // are used, as it does until the function returns.
    const std::map<std::string, std::string_view> records = ArchiveRecords(archive.bytes());
    // The archive file's record, else the file an earlier version wrote.
    auto archived = [&](const std::string& name) -> std::optional<std::string> {
        auto found = records.find(name);
        if (found != records.end()) return std::string(found->second);
        return files::ReadAll(ArchiveFolder() + name);
    };
    for (const journal::Entry& e : entries)
        CheckArchived(e, archived(e.file), e.pdf_file.empty() ? std::nullopt : archived(e.pdf_file),
                      report);
}

std::string CreditNoteNote(const std::string& number, const std::string& reason) {
    return "Gutschrift zur Rechnung " + number + (reason.empty() ? "" : ": " + reason);
}

// Only a first version can be a credit note, and its reason must start with the note
// CreditNoteNote writes for `number`.
bool CancelsNumber(const journal::Entry& e, const std::string& number) {
    if (e.kind != journal::Kind::EInvoice || e.file != ArchiveName(e.number, 1)) return false;
    const std::string note = CreditNoteNote(number, "");
    if (e.reason.compare(0, note.size(), note) != 0) return false;
    // "…RE-1" is no note of "RE-12": the number ends where the reason goes on.
    const std::string_view rest = std::string_view(e.reason).substr(note.size());
    // After the number may come nothing, ": " with a reason, or " (".
    return rest.empty() || rest.substr(0, 2) == ": " || rest.substr(0, 2) == " (";
}

std::optional<journal::Entry> CreditNoteAmong(const std::vector<journal::Entry>& einvoices,
                                              const std::string& number) {
    // The first cancelling entry in the given order is returned.
    for (const journal::Entry& e : einvoices)
        if (CancelsNumber(e, number)) return e;
    return std::nullopt;
}

std::string SecondCreditNoteText(const std::string& number, const journal::Entry& earlier) {
    return "Die Rechnung " + number + " ist bereits durch die Gutschrift " + earlier.number +
           " vom " + FormatLogTime(earlier.local_time) + " aufgehoben (" +
           journal::EntryPlace(earlier) +
           "); eine zweite Gutschrift schreibt Vexo nicht. Es wurde nichts vergeben und nichts "
           "geschrieben.";
}

std::string VoidOfEInvoiceText(const std::string& number) {
    return "Die Nummer " + number +
           " trägt eine E-Rechnung und kann nicht storniert werden: eine versandte Rechnung "
           "wird durch eine Gutschrift aufgehoben, die sich auf sie bezieht. Geben Sie dafür "
           "ein:\n  vexo erechnung --storno " +
           number +
           " --range Gutschrift --grund \"…\"\n(--range nennt den Nummernbereich der Gutschrift.) "
           "Es wurde nichts geändert.";
}

// Every key of the seller section with a non-empty value; empty ones are left out as if unset.
SellerTerms ReadFileSellerTerms() {
    Settings s = Settings::Load();
    SellerTerms terms;
    for (const std::string& key : s.ini().Keys(keys::kSeller)) {
        std::string value = s.Text(keys::kSeller, key, "");
        if (!value.empty()) terms[key] = value;
    }
    return terms;
}

// Only the terms given are set; a key already in the seller section but absent from `terms` is not
// touched by this update.
void WriteFileSellerTerms(const SellerTerms& terms) {
    files::CreateDirectories(GetDataFolder());  // set up before any number was drawn
    UpdateSettings([&](Settings& s) {
        for (const auto& [term, value] : terms) s.SetText(keys::kSeller, term, value);
    });
}

}  // namespace vexo
