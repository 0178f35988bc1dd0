#pragma once

// `vexo eingang`: an e-invoice received, read and checked.
#include "command_line.h"

namespace vexo::tool {

int Receive(const Invocation& call);

}  // namespace vexo::tool
