#include "ledger_rules.h"

#include <algorithm>

#include "einvoice_ledger.h"
#include "error.h"

namespace vexo::journal {

std::string VoidReason(const std::string& number, const std::string& reason) {
    std::string why = reason;
    why.erase(0, why.find_first_not_of(" \t"));
    if (why.empty())
        throw Error("Bitte geben Sie einen Grund für die Stornierung der Nummer " + number +
                    " an.");
    return why;
}

std::string EntryPlace(const Entry& e) {
    return "Journal, Bereich " + e.range + ", Eintrag " + std::to_string(e.sequence);
}

std::string IssuedBeforeText(const std::string& number, const Entry& e, int64_t highest) {
    std::string when = FormatLogTime(e.local_time);
    std::string what = e.kind == Kind::Voided ? "storniert" : "vergeben";
    return "Die Nummer " + number + " wurde bereits am " + when.substr(8, 2) + "." +
           when.substr(5, 2) + "." + when.substr(0, 4) + " um " + when.substr(11) + " " + what +
           " (" + EntryPlace(e) +
           "). Eine Nummer wird nie zweimal vergeben; es wurde nichts geändert. Stellen Sie in "
           "den Einstellungen unter \"Nächster Zähler\" einen Zählerstand über dem höchsten "
           "vergebenen (" +
           std::to_string(highest) + ") ein.";
}

Entry VoidEntryFor(const std::string& number, const std::string& reason,
                   const std::vector<Entry>& found) {
    const std::string why = VoidReason(number, reason);
    auto voided = std::find_if(found.begin(), found.end(),
                               [](const Entry& e) { return e.kind == Kind::Voided; });
    if (voided != found.end())
        throw Error("Die Nummer " + number + " wurde bereits am " +
                    FormatLogTime(voided->local_time) + " storniert (" + EntryPlace(*voided) +
                    "). Es wurde nichts geändert.");
    auto issuing = std::find_if(found.begin(), found.end(),
                                [](const Entry& e) { return IssuesNumber(e.kind, e.refers_to); });
    if (issuing == found.end())
        throw Error("Die Nummer " + number +
                    " steht nicht im Journal; sie wurde nie vergeben und kann nicht storniert "
                    "werden. Es wurde nichts geändert.");
    // A sent e-invoice is cancelled by a credit note, never by voiding its number.
    if (std::any_of(found.begin(), found.end(),
                    [](const Entry& e) { return e.kind == Kind::EInvoice; }))
        throw Error(VoidOfEInvoiceText(number));
    Entry e;
    e.kind = Kind::Voided;
    e.number = issuing->number;
    e.counter = issuing->counter;
    e.range = issuing->range;
    e.period = issuing->period;
    e.reason = why;
    e.refers_to = issuing->sequence;
    return e;
}

}  // namespace vexo::journal
