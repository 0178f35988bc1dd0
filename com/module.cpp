#include "module.h"

#include <windows.h>

namespace vexo::com {
namespace {

LONG module_refs = 0;

}  // namespace

void ModuleAddRef() {
    InterlockedIncrement(&module_refs);
}
void ModuleRelease() {
    InterlockedDecrement(&module_refs);
}
bool ModuleInUse() {
    return InterlockedCompareExchange(&module_refs, 0, 0) != 0;
}

}  // namespace vexo::com
