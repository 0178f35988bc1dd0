#include "incoming_ledger.h"

#include <cstdio>

#include "data_lock.h"
#include "error.h"
#include "file_journal.h"
#include "file_names.h"
#include "files.h"
#include "journal_check.h"
#include "journal_file.h"
#include "settings.h"
#include "sha256.h"

namespace vexo {
namespace {

// The labels of the facts in `reason`, in this order; hashed, so never reworded.
struct Label {
    const char* text;
    std::string IncomingFacts::*field;
};
const Label kLabels[] = {
    {"Absender", &IncomingFacts::sender}, {"Datum", &IncomingFacts::date},
    {"Betrag", &IncomingFacts::total},    {"Währung", &IncomingFacts::currency},
    {"Profil", &IncomingFacts::profile},  {"Ergebnis", &IncomingFacts::verdict},
    {"Regeln", &IncomingFacts::rules},
};
constexpr std::string_view kSeparator = " | ";

// A value never holds the separator (nor a line break, which the file turns into a blank).
std::string Clean(const std::string& value) {
    std::string out;
    for (char c : value) out += c == '|' ? '/' : (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    return out;
}

}  // namespace

std::string IncomingFolder() {
    return GetDataFolder() + kIncomingFolderName + kPathSeparator;
}

std::string IncomingReason(const IncomingFacts& facts) {
    std::string out;
    for (const Label& label : kLabels) {
        if (!out.empty()) out += kSeparator;
        out += label.text;
        out += ": ";
        out += Clean(facts.*label.field);
    }
    return out;
}

IncomingFacts FactsOf(const journal::Entry& entry) {
    IncomingFacts facts;
    facts.number = entry.number;
    std::string_view rest = entry.reason;
    while (!rest.empty()) {
        size_t end = rest.find(kSeparator);
        std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 3);
        size_t colon = part.find(": ");
        if (colon == std::string_view::npos) continue;
        for (const Label& label : kLabels)
            if (part.substr(0, colon) == label.text)
                facts.*label.field = std::string(part.substr(colon + 2));
    }
    return facts;
}

std::vector<journal::Entry> IncomingEntries(std::string_view bytes) {
    return journal::FileEntriesOfKind(bytes, journal::Kind::Incoming);
}

IncomingMatch MatchIncoming(const std::vector<journal::Entry>& on_record,
                            const IncomingFacts& facts, const std::string& sha256) {
    // Compared as a store keeps them: the files through their code page, the team as read.
    journal::Entry probe;
    probe.kind = journal::Kind::Incoming;
    probe.number = facts.number;
    probe.reason = IncomingReason(facts);
    const IncomingFacts as_read = FactsOf(probe);
    const IncomingFacts stored = FactsOf(journal::AsStored(probe));
    IncomingMatch match;
    for (const journal::Entry& e : on_record) {
        if (e.file_sha256 == sha256) {
            if (!match.same_bytes) match.same_bytes = e;
            continue;
        }
        const IncomingFacts earlier = FactsOf(e);
        if ((!stored.number.empty() && e.number == stored.number &&
             earlier.sender == stored.sender) ||
            (!as_read.number.empty() && e.number == as_read.number &&
             earlier.sender == as_read.sender))
            match.same_number = e;  // the latest
    }
    return match;
}

std::string IncomingName(int64_t sequence, const std::string& their_number, bool pdf) {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%06lld", static_cast<long long>(sequence));
    std::string name = FormFileName(std::string(prefix) +
                                    (their_number.empty() ? "" : " " + their_number.substr(0, 80)));
    if (pdf) name.replace(name.size() - 4, 4, ".pdf");
    return name;
}

journal::Entry IncomingEntry(const IncomingFile& file, const std::string& sha256,
                             int64_t sequence) {
    journal::Entry entry;
    entry.kind = journal::Kind::Incoming;
    entry.number = file.facts.number;
    entry.range.clear();
    entry.application = file.application;
    entry.reason = IncomingReason(file.facts);
    entry.file = IncomingName(sequence, file.facts.number, file.pdf);
    entry.file_sha256 = sha256;
    return entry;
}

std::string SameBytesText(const journal::Entry& earlier) {
    return "Diese Datei wurde bereits am " + FormatLogTime(earlier.local_time) +
           " archiviert (Journal, Eintrag " + std::to_string(earlier.sequence) + ", " +
           earlier.file + "). Es wurde nichts geschrieben.";
}

std::string SameNumberText(const journal::Entry& earlier) {
    const IncomingFacts facts = FactsOf(earlier);
    return "Warnung: Von " + facts.sender + " liegt die Rechnung " + earlier.number +
           " schon mit anderem Inhalt vor (archiviert am " + FormatLogTime(earlier.local_time) +
           ", Journal, Eintrag " + std::to_string(earlier.sequence) + ", " + earlier.file +
           "). Prüfen Sie, ob dieselbe Rechnung zweimal gekommen ist, bevor Sie zahlen.";
}

void CheckIncomingArchived(const journal::Entry& entry, const std::optional<std::string>& bytes,
                           journal::CheckReport& report) {
    if (auto problem =
            journal::ArchivedFileProblem(entry, entry.file, entry.file_sha256, bytes, true))
        report.archive_problems.push_back(std::move(*problem));
}

void CheckFileIncoming(std::string_view journal_bytes, journal::CheckReport& report) {
    const std::string folder = IncomingFolder();
    for (const journal::Entry& e : IncomingEntries(journal_bytes))
        CheckIncomingArchived(e, files::ReadAll(folder + e.file), report);
}

IncomingArchived ArchiveFileIncoming(const IncomingFile& file) {
    const std::string sha = Sha256Hex(file.bytes);
    files::CreateDirectories(GetDataFolder());
    DataLock lock;
    journal::FileJournal journal;
    journal.Open();
    std::string bytes;
    files::ReadAll(journal::JournalPath(), bytes);
    IncomingMatch match = MatchIncoming(IncomingEntries(bytes), file.facts, sha);
    if (match.same_bytes) return {*match.same_bytes, true, std::nullopt};
    std::vector<journal::Entry> entries{
        IncomingEntry(file, sha, journal.state().last_sequence + 1)};
    // Archived first: an entry never names a file that is not there. A file left by a failed
    // attempt bears no entry and is written over by the next.
    const std::string folder = IncomingFolder();
    const std::string path = folder + entries[0].file;
    if (!files::CreateDirectories(folder) || !files::ReplaceAtomically(path, file.bytes)) {
        files::Remove(path);
        throw Error("In das Archiv der eingegangenen E-Rechnungen " + folder +
                    " kann nicht geschrieben werden. Es wurde nichts verbucht.");
    }
    try {
        journal.Append(entries);
    } catch (...) {
        files::Remove(path);
        throw;
    }
    journal.Commit();
    return {entries[0], false, match.same_number};
}

}  // namespace vexo
