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
#include "received_file.h"
#include "settings.h"
#include "text.h"
#include "time_text.h"

namespace vexo::tool {
namespace {

int Wrong(const std::string& what) {
    return UsageError(what);
}

void WriteOutput(const std::string& path, const std::string& content) {
    if (!files::ReplaceAtomically(path, content))
        throw Error("In " + path + " kann nicht geschrieben werden. Es wurde nichts archiviert.");
}

int ReceiveFile(const Invocation& call) {
    const std::string path = call.operands[0];
    std::string bytes = receive::ReadReceivedFile(path);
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
        IncomingArchived archived = OpenNumberSource()->ArchiveIncoming(
            receive::IncomingFileOf(std::move(bytes), r, "vexo"));
        if (archived.same) {
            std::cout << SameBytesText(archived.entry) << '\n' << receive::VerdictLine(r) << '\n';
            return 0;
        }
        std::cout << receive::ArchivedText(archived.entry) << '\n';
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
