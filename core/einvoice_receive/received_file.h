#pragma once

// A received e-invoice taken from a file as every door into Vexo takes it ("vexo eingang",
// "E-Rechnung öffnen..." in Word and Excel, ReceiveEInvoice of the automation object): the
// bytes read within the size a received invoice may have, judged, and the facts the journal
// keeps of it.
#include <cstdint>
#include <string>

#include "incoming_ledger.h"
#include "receive.h"

namespace vexo::receive {

// Beyond the XML reader's own limit, room for a hybrid's PDF; more is no invoice.
inline constexpr uint64_t kMaxInputBytes = 100u << 20;

// The file's bytes. Throws vexo::Error in German for a missing, unreadable or oversized file.
std::string ReadReceivedFile(const std::string& path);

// What the journal's "Eingang" entry keeps of `received`.
IncomingFacts FactsOf(const Received& received);

// The file to archive: the bytes as they came, with the facts of what was judged of them.
IncomingFile IncomingFileOf(std::string bytes, const Received& received,
                            const std::string& application);

// "Archiviert als Eingang/… (Journal, Eintrag …)."
std::string ArchivedText(const journal::Entry& entry);

}  // namespace vexo::receive
