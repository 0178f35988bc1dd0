#pragma once

#include <functional>
#include <string>

namespace vexo::forms {

// Voids a number with the reason given (UTF-8); throws vexo::Error when it is refused.
using VoidAction = std::function<void(const std::string& reason)>;

// "Stornieren" of the reason dialog: runs `void_number` with `reason`. A refusal (no reason,
// voided before, unknown) is shown as an error message and gives false; the dialog then stays.
bool VoidWithReason(const VoidAction& void_number, const std::string& reason);

}  // namespace vexo::forms
