#include "policy.h"

#include "platform.h"

namespace vexo {

std::string Platform::PolicyValue(PolicyScope scope, const std::string& name) {
    return NativePolicyValue(scope, name);
}

namespace policy {
namespace {

std::string Trim(std::string s) {
    const char* blanks = " \t\r\n";
    s.erase(0, s.find_first_not_of(blanks));
    s.erase(s.find_last_not_of(blanks) + 1);
    return s;
}

}  // namespace

std::string Value(const std::string& name) {
    for (PolicyScope scope : {PolicyScope::Machine, PolicyScope::User}) {
        std::string value = Trim(CurrentPlatform().PolicyValue(scope, name));
        if (!value.empty()) return value;
    }
    return "";
}

}  // namespace policy
}  // namespace vexo
