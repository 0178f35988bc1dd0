#pragma once

// Small values the fake hosts hand out.
#include "dispatch_object.h"

namespace vexo::fake {

inline Variant Nothing() {
    return Variant::Object(nullptr);
}

inline Variant Of(const ComPtr<DispatchObject>& object) {
    return Variant::Object(object.Get());
}

}  // namespace vexo::fake
