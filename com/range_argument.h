#pragma once

// The optional Range argument of IVexoLedger's members and the range names it may take.
#include <oaidl.h>

#include <string>
#include <vector>

namespace vexo::com {

// The name of the range an optional argument gives: "Standard" when it is left out. A value
// that is no text, or an empty one, throws vexo::Error with a German message.
std::string RangeOfArgument(const VARIANT& range);

// The names of the ranges, "Standard" first.
std::vector<std::string> RangeNames();

// `name` as the ranges spell it; an unknown name throws vexo::Error naming the known ones.
std::string KnownRange(const std::string& name);

// The names as a script reads them: an array of texts (VT_ARRAY | VT_VARIANT).
HRESULT NamesAsArray(const std::vector<std::string>& names, VARIANT* value);

}  // namespace vexo::com
