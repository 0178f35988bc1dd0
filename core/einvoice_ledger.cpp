#include "einvoice_ledger.h"

#include <cstring>

#include "error.h"
#include "file_names.h"
#include "files.h"
#include "journal_file.h"
#include "settings.h"
#include "sha256.h"

namespace vexo {

std::string ArchiveFolder() {
    return GetDataFolder() + kArchiveFolderName + kPathSeparator;
}

std::string ArchiveName(const std::string& number, int version) {
    std::string name = FormFileName(number);
    if (version > 1) name.insert(name.size() - 4, " (" + std::to_string(version) + ")");
    return name;
}

std::string JsonNameOf(const std::string& archive_name) {
    return archive_name.substr(0, archive_name.size() - 4) + ".json";
}

std::string PdfNameOf(const std::string& archive_name) {
    return archive_name.substr(0, archive_name.size() - 4) + ".pdf";
}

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

std::optional<journal::Entry> CheckBinding(const NumberRecord& r, const EInvoiceToBind& e,
                                           const std::string& sha256) {
    const std::string nothing = " Es wurde nichts geschrieben und nichts vergeben.";
    if (r.voided)
        throw Error("Die Nummer " + e.number + " wurde am " + FormatLogTime(r.voided->local_time) +
                    " storniert (Journal, Eintrag " + std::to_string(r.voided->sequence) +
                    ") und kann keine E-Rechnung tragen." + nothing);
    if (r.not_placed)
        throw Error("Die Nummer " + e.number +
                    " ist als \"nicht eingefügt\" verbucht (Journal, Eintrag " +
                    std::to_string(r.not_placed->sequence) + ") und kann keine E-Rechnung tragen." +
                    nothing);
    if (!r.issued)
        throw Error("Die Nummer " + e.number + " wurde " +
                    (e.range.empty() ? std::string() : "im Nummernbereich \"" + e.range + "\" ") +
                    "nie vergeben. Eine E-Rechnung trägt nur eine vergebene Nummer; ohne --nummer "
                    "zieht \"vexo erechnung\" die nächste." +
                    nothing);
    if (r.einvoices.empty()) return std::nullopt;
    const journal::Entry& last = r.einvoices.back();
    if (last.file_sha256 == sha256 && (!e.pdf || !last.pdf_file.empty())) return last;
    if (last.file_sha256 == sha256) return std::nullopt;  // the PDF added to the same XML
    if (!e.replace)
        throw Error("Die Nummer " + e.number + " trägt bereits die E-Rechnung " + last.file +
                    " vom " + FormatLogTime(last.local_time) + " (Journal, Eintrag " +
                    std::to_string(last.sequence) +
                    ") mit anderem Inhalt. Eine geänderte Rechnung unter derselben Nummer "
                    "schreibt Vexo nur mit --ersetzen und --grund TEXT; beide Fassungen bleiben "
                    "dann im Archiv." +
                    nothing);
    if (e.reason.find_first_not_of(" \t") == std::string::npos)
        throw Error("Bitte geben Sie mit --grund an, warum die E-Rechnung " + e.number +
                    " ersetzt wird." + nothing);
    return std::nullopt;
}

journal::Entry EInvoiceEntry(const NumberRecord& r, const EInvoiceToBind& e,
                             const std::string& sha256) {
    journal::Entry entry;
    entry.kind = journal::Kind::EInvoice;
    entry.number = r.issued->number;
    entry.counter = r.issued->counter;
    entry.range = r.issued->range;
    entry.period = r.issued->period;
    entry.refers_to = r.issued->sequence;
    entry.application = e.application;
    entry.reason = r.einvoices.empty() && !e.cancels ? std::string() : e.reason;
    if (!r.einvoices.empty() && r.einvoices.back().file_sha256 == sha256 && !e.replace)
        entry.reason = kPdfAddedReason;
    entry.file = ArchiveName(r.issued->number, static_cast<int>(r.einvoices.size()) + 1);
    entry.file_sha256 = sha256;
    if (e.pdf) {
        entry.pdf_file = PdfNameOf(entry.file);
        entry.pdf_sha256 = Sha256Hex(*e.pdf);
    }
    return entry;
}

void CheckArchived(const journal::Entry& entry, const std::optional<std::string>& xml,
                   const std::optional<std::string>& pdf, journal::CheckReport& report) {
    auto check = [&](const std::string& file, const std::string& sha,
                     const std::optional<std::string>& bytes) {
        if (!bytes)
            report.archive_problems.push_back(
                {entry.sequence, entry.number, file, "fehlt im Archiv"});
        else if (Sha256Hex(*bytes) != sha)
            report.archive_problems.push_back(
                {entry.sequence, entry.number, file,
                 "wurde geändert (SHA-256 " + Sha256Hex(*bytes) + " statt " + sha + ")"});
    };
    check(entry.file, entry.file_sha256, xml);
    if (!entry.pdf_file.empty()) check(entry.pdf_file, entry.pdf_sha256, pdf);
}

std::vector<journal::Entry> EInvoiceEntries(std::string_view bytes) {
    // Only lines of this kind need reading; the kind stands quoted in the second field.
    const std::string marker =
        ";\"" + ToAnsi(std::string(journal::KindText(journal::Kind::EInvoice))) + "\";";
    std::vector<journal::Entry> entries;
    for (size_t at = bytes.find(marker); at != std::string_view::npos;) {
        size_t begin = bytes.rfind('\n', at);
        begin = begin == std::string_view::npos ? 0 : begin + 1;
        size_t end = bytes.find('\n', at);
        auto e = journal::ParseFileLine(
            bytes.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (e && e->kind == journal::Kind::EInvoice) entries.push_back(std::move(*e));
        // Each line once, though its other fields may hold the text too.
        at = end == std::string_view::npos ? end : bytes.find(marker, end);
    }
    return entries;
}

void CheckFileArchive(std::string_view journal_bytes, journal::CheckReport& report) {
    for (const journal::Entry& e : EInvoiceEntries(journal_bytes))
        CheckArchived(
            e, files::ReadAll(ArchiveFolder() + e.file),
            e.pdf_file.empty() ? std::nullopt : files::ReadAll(ArchiveFolder() + e.pdf_file),
            report);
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

SellerTerms ReadFileSellerTerms() {
    Settings s = Settings::Load();
    SellerTerms terms;
    for (const std::string& key : s.ini().Keys(keys::kSeller)) {
        std::string value = s.Text(keys::kSeller, key, "");
        if (!value.empty()) terms[key] = value;
    }
    return terms;
}

void WriteFileSellerTerms(const SellerTerms& terms) {
    files::CreateDirectories(GetDataFolder());  // set up before any number was drawn
    UpdateSettings([&](Settings& s) {
        for (const auto& [term, value] : terms) s.SetText(keys::kSeller, term, value);
    });
}

}  // namespace vexo
