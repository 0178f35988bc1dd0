#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ranges.h"

namespace vexo::forms {

// Writes the credit note with the range it draws from, the reason and the folder (UTF-8);
// gives its path, throws vexo::Error when it is refused.
using CreditNoteAction = std::function<std::string(
    const std::string& range, const std::string& reason, const std::string& folder)>;

// The ranges a credit note may draw from: the active ones, in their order ("Standard" first),
// and the one offered first: "Gutschrift" where there is such a range, else "Standard".
struct CreditNoteRanges {
    std::vector<std::string> names;
    size_t offered = 0;
};
CreditNoteRanges CreditNoteRangesOf(const std::vector<Range>& ranges);

// "Gutschrift schreiben" of the credit note dialog: runs `write`; the path written is told in a
// message and returned. A refusal (nothing to cancel, a folder that cannot be written) is shown
// as an error message and gives nullopt; the dialog then stays.
std::optional<std::string> WriteCreditNote(const CreditNoteAction& write, const std::string& range,
                                           const std::string& reason, const std::string& folder);

}  // namespace vexo::forms
