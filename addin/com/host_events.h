#pragma once

// The host's application events that the module handles, advised for a connection's lifetime.
#include <oaidl.h>

#include <memory>

#include "event_sink.h"
#include "host_state.h"

namespace vexo {
class TAddInModule;
}

namespace vexo::office {

// Advises the module's handlers on Word's or Excel's application events; nullptr for a host
// whose events the module does not handle (InfoPath) or that offers none.
std::unique_ptr<EventConnection> ConnectHostEvents(IDispatch* application, TadxOfficeHostApp kind,
                                                   TAddInModule& module);

}  // namespace vexo::office
