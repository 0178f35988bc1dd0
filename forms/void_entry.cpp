#include "void_entry.h"

#include "error.h"
#include "platform.h"

namespace vexo::forms {

bool VoidWithReason(const VoidAction& void_number, const std::string& reason) {
    try {
        void_number(reason);
        return true;
    } catch (const Error& refused) {
        CurrentPlatform().ShowMessage(refused.what(), MessageKind::Error);
        return false;
    }
}

}  // namespace vexo::forms
