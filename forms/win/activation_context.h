#pragma once

#include <windows.h>

namespace vexo::forms {

// The common controls 6 of the module's own manifest (resource 2), active from construction to
// destruction on this thread, so that what is created meanwhile looks native whatever the
// host's manifest says, and so that comctl32 resolves to version 6.
class ActivationContext {
public:
    ActivationContext();
    ~ActivationContext();
    ActivationContext(const ActivationContext&) = delete;
    ActivationContext& operator=(const ActivationContext&) = delete;

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

}  // namespace vexo::forms
