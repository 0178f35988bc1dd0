// Messages on POSIX: there is no desktop, so they go to stderr.
#include <iostream>

#include "native.h"

namespace vexo::native {

void ShowMessage(const std::string& text, MessageKind) {
    std::cerr << text << std::endl;
}

}  // namespace vexo::native
