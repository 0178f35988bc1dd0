#include "policy.h"

#include "platform.h"
#include "text.h"

namespace vexo {

std::string Platform::PolicyValue(PolicyScope scope, const std::string& name) {
    return NativePolicyValue(scope, name);
}

namespace policy {
std::string Value(const std::string& name) {
    for (PolicyScope scope : {PolicyScope::Machine, PolicyScope::User}) {
        std::string value(Trim(CurrentPlatform().PolicyValue(scope, name)));
        if (!value.empty()) return value;
    }
    return "";
}

}  // namespace policy
}  // namespace vexo
