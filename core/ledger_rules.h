#pragma once

// The rules above both stores' journals that are not the check's ("Ledger invariants" in
// docs/architecture.md): voiding, with its refusals in one set of German texts.
#include <string>
#include <vector>

#include "journal.h"

namespace vexo::journal {

// Where an entry stands, as every refusal of both stores names it: "Journal, Bereich Standard,
// Eintrag 4". The files keep one chain, the team one per range: with the range, the place
// reads the same in both and is unique in either.
std::string EntryPlace(const Entry& entry);

// The refusal of a number that `e` (its first entry, in the chain the issue joins) holds
// already; `highest` is the highest counter issued, the least to set the counter above.
std::string IssuedBeforeText(const std::string& number, const Entry& e, int64_t highest);

// The reason of a void without its leading blanks; refuses (vexo::Error) one of blanks only.
std::string VoidReason(const std::string& number, const std::string& reason);

// Invariant 7: the "storniert" entry for `number`, decided from every entry the store holds
// for that number (in any range), read under the lock of the chain it will join. Refuses
// (vexo::Error, nothing changed) a reason of blanks only, a number voided before and a number
// no issuing entry holds. The caller adds who, when and the chain's sequence and hash.
Entry VoidEntryFor(const std::string& number, const std::string& reason,
                   const std::vector<Entry>& found);

}  // namespace vexo::journal
