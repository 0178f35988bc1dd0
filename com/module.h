#pragma once

namespace vexo::com {

// The count of living objects and factory locks that DllCanUnloadNow answers from.
void ModuleAddRef();
void ModuleRelease();
bool ModuleInUse();

}  // namespace vexo::com
