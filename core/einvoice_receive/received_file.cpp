#include "received_file.h"

#include "error.h"
#include "files.h"

namespace vexo::receive {

std::string ReadReceivedFile(const std::string& path) {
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

IncomingFacts FactsOf(const Received& r) {
    auto v = [&](const char* id) { return einvoice::TopValue(r.invoice, id); };
    IncomingFacts facts;
    facts.sender = v("BT-27");
    facts.number = v("BT-1");
    facts.date = v("BT-2");
    facts.total = v("BT-112");
    facts.currency = v("BT-5");
    facts.profile = ProfileText(r);
    facts.verdict = VerdictName(r);
    facts.rules = RulesText(r);
    return facts;
}

IncomingFile IncomingFileOf(std::string bytes, const Received& received,
                            const std::string& application) {
    IncomingFile file;
    file.bytes = std::move(bytes);
    file.pdf = received.from_pdf;
    file.facts = FactsOf(received);
    file.application = application;
    return file;
}

std::string ArchivedText(const journal::Entry& entry) {
    return std::string("Archiviert als ") + kIncomingFolderName + "/" + entry.file +
           " (Journal, Eintrag " + std::to_string(entry.sequence) + ").";
}

}  // namespace vexo::receive
