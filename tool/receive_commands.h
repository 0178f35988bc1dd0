#pragma once

#include "command_line.h"

namespace vexo::tool {

// "vexo eingang": an incoming e-invoice opened, judged, shown and archived; or those on record.
int Receive(const Invocation& call);

}  // namespace vexo::tool
