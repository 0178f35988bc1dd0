#pragma once

// The arguments of an IDispatch::Invoke that Office makes on a part of the add-in object: the
// checks every part runs first, and the arguments read by position.
#include "com_types.h"

namespace vexo::office {

// Callbacks and the add-in interfaces are methods, so a property get alone or a put finds no
// member; the DISPPARAMS must hold what they promise; a null by-reference argument has the
// wrong type.
HRESULT CheckCall(WORD flags, const DISPPARAMS* params, UINT* arg_error);

// The argument at position `index` (0 = first) of an Invoke that passed CheckCall, through a
// by-reference VARIANT; nullptr when there is none.
const VARIANT* Argument(const DISPPARAMS* params, UINT index);
// The object it holds; empty when it holds none.
ComPtr<IDispatch> ObjectArgument(const DISPPARAMS* params, UINT index);

}  // namespace vexo::office
