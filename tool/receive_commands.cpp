// "vexo eingang": an incoming e-invoice judged as the official rules judge it, shown in plain
// German, written as FILE.json or a printable page, and kept as it came in the ledger.
#include "receive_commands.h"

#include <iostream>

#include "error.h"
#include "files.h"
#include "incoming_ledger.h"
#include "journal_export.h"
#include "number_commands.h"
#include "number_source.h"
#include "receive.h"
#include "settings.h"
#include "text.h"
#include "time_text.h"

namespace vexo::tool {
namespace {

// Beyond the XML reader's own limit, room for a hybrid's PDF; more is no invoice.
constexpr uint64_t kMaxInputBytes = 100u << 20;

int Wrong(const std::string& what) {
    return UsageError(what);
}

std::string ReadInput(const std::string& path) {
    auto size = files::FileSize(path);
    if (!size) throw Error("Die Datei " + path + " gibt es nicht oder sie ist nicht lesbar.");
    if (*size > kMaxInputBytes)
        throw Error("Die Datei " + path + " ist mit " + std::to_string(*size >> 20) +
                    " MB zu groß für eine Rechnung (höchstens " +
                    std::to_string(kMaxInputBytes >> 20) + " MB). Es wurde nichts archiviert.");
    std::string bytes;
    if (files::ReadAll(path, bytes) != files::ReadResult::Read)
        throw Error("Die Datei " + path + " kann nicht gelesen werden.");
    return bytes;
}

void WriteOutput(const std::string& path, const std::string& content) {
    if (!files::ReplaceAtomically(path, content))
        throw Error("In " + path + " kann nicht geschrieben werden. Es wurde nichts archiviert.");
}

IncomingFacts FactsOf(const receive::Received& r) {
    auto v = [&](const char* id) { return einvoice::TopValue(r.invoice, id); };
    IncomingFacts facts;
    facts.sender = v("BT-27");
    facts.number = v("BT-1");
    facts.date = v("BT-2");
    facts.total = v("BT-112");
    facts.currency = v("BT-5");
    facts.profile = receive::ProfileText(r);
    facts.verdict = receive::VerdictName(r);
    facts.rules = receive::RulesText(r);
    return facts;
}

int ReceiveFile(const Invocation& call) {
    const std::string path = call.operands[0];
    std::string bytes = ReadInput(path);
    receive::Received r;
    try {
        r = receive::Judge(bytes);
    } catch (const Error& refused) {
        throw Error(path + ": " + refused.what() + " Es wurde nichts archiviert.");
    }
    std::cout << receive::Summary(r);
    for (const receive::Finding& f : r.findings) std::cout << receive::FindingLine(f) << '\n';
    if (call.Has("--json")) WriteOutput(call.Value("--json"), einvoice::WriteJson(r.invoice));
    if (call.Has("--html")) WriteOutput(call.Value("--html"), receive::HtmlPage(r));
    if (!call.Has("--pruefen")) {
        IncomingFile file;
        file.bytes = std::move(bytes);
        file.pdf = r.from_pdf;
        file.facts = FactsOf(r);
        file.application = "vexo";
        IncomingArchived archived = OpenNumberSource()->ArchiveIncoming(file);
        if (archived.same) {
            std::cout << SameBytesText(archived.entry) << '\n' << receive::VerdictLine(r) << '\n';
            return 0;
        }
        std::cout << "Archiviert als " << kIncomingFolderName << "/" << archived.entry.file
                  << " (Journal, Eintrag " << archived.entry.sequence << ").\n";
        if (archived.same_number) std::cout << SameNumberText(*archived.same_number) << '\n';
    }
    std::cout << receive::VerdictLine(r) << '\n';
    return r.Accepted() ? 0 : 1;
}

int List(const Invocation& call) {
    auto from = call.Has("--von") ? journal::ParseDay(call.Value("--von")) : std::nullopt;
    auto to = call.Has("--bis") ? journal::ParseDay(call.Value("--bis")) : std::nullopt;
    auto day = [](const LocalTime& t) { return t.year * 10000 + t.month * 100 + t.day; };
    std::vector<std::vector<std::string>> rows = {
        {"Archiviert am", "Absender", "Nummer", "Datum", "Betrag", "Ergebnis", "Datei"}};
    // A PC without a data folder has archived nothing, and is left without one.
    std::vector<journal::Entry> on_record;
    if (files::Exists(GetDataFolder())) on_record = OpenNumberSource()->IncomingOnRecord();
    for (const journal::Entry& e : on_record) {
        if ((from && day(e.local_time) < day(*from)) || (to && day(e.local_time) > day(*to)))
            continue;
        IncomingFacts f = vexo::FactsOf(e);
        rows.push_back({FormatLogTime(e.local_time), f.sender, e.number, f.date,
                        f.total + (f.currency.empty() ? "" : " " + f.currency), f.verdict,
                        std::string(kIncomingFolderName) + "/" + e.file});
    }
    if (call.Has("--csv")) {
        for (const auto& row : rows) {
            std::string line;
            for (const std::string& cell : row) line += (line.empty() ? "" : ";") + Quote(cell);
            std::cout << line << "\r\n";
        }
        return 0;
    }
    if (rows.size() == 1) {
        std::cout << "Es ist keine eingegangene E-Rechnung archiviert"
                  << (from || to ? " in diesem Zeitraum" : "") << ".\n";
        return 0;
    }
    PrintTable(rows);
    return 0;
}

}  // namespace

int Receive(const Invocation& call) {
    const bool list = call.Has("--liste");
    if (list) {
        if (!call.operands.empty() || call.Has("--pruefen") || call.Has("--json") ||
            call.Has("--html"))
            return Wrong(
                "--liste zeigt die archivierten Eingänge; es nimmt keine Datei und nur "
                "--csv, --von und --bis.");
        return List(call);
    }
    if (call.Has("--csv") || call.Has("--von") || call.Has("--bis"))
        return Wrong("--csv, --von und --bis gelten nur mit --liste.");
    if (call.operands.empty()) return Wrong("Nach \"eingang\" fehlt die Datei (XML oder PDF).");
    return ReceiveFile(call);
}

}  // namespace vexo::tool
