// Outside Windows there is no policy registry: nothing is set centrally.
#include "platform.h"

namespace vexo {

std::string NativePolicyValue(PolicyScope, const std::string&) {
    return "";
}

}  // namespace vexo
