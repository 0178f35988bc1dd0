#include "credit_note_entry.h"

#include "error.h"
#include "platform.h"

namespace vexo::forms {

CreditNoteRanges CreditNoteRangesOf(const std::vector<Range>& ranges) {
    CreditNoteRanges offer;
    for (const Range& r : ranges) {
        if (!r.active) continue;
        // "Standard" comes first and is offered unless there is a range for credit notes.
        if (SameRangeName(r.name, "Gutschrift")) offer.offered = offer.names.size();
        offer.names.push_back(r.name);
    }
    return offer;
}

std::optional<std::string> WriteCreditNote(const CreditNoteAction& write, const std::string& range,
                                           const std::string& reason, const std::string& folder) {
    try {
        std::string path = write(range, reason, folder);
        CurrentPlatform().ShowMessage("Die Gutschrift ist geschrieben:\n" + path,
                                      MessageKind::Information);
        return path;
    } catch (const Error& refused) {
        CurrentPlatform().ShowMessage(refused.what(), MessageKind::Error);
        return std::nullopt;
    }
}

}  // namespace vexo::forms
