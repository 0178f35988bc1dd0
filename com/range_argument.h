#pragma once

// The optional Range argument of IVexoLedger's members, and the names of the ranges as
// scripts read them.
#include <oaidl.h>

#include <string>
#include <vector>

namespace vexo::com {

// The name of the range an optional argument gives: "Standard" when it is left out. A value
// that is no text, or an empty one, throws vexo::Error with a German message.
std::string RangeOfArgument(const VARIANT& range);

// The folder an optional argument names: the current folder, as a full path, when it is left
// out. A value that is no text, or an empty one, throws vexo::Error with a German message.
std::string FolderOfArgument(const VARIANT& folder);

// The yes or no of an optional argument: `absent` when it is left out. A value that is no
// truth value throws vexo::Error with a German message naming `what`.
bool FlagOfArgument(const VARIANT& flag, bool absent, const char* what);

// The names as a script reads them: an array of texts (VT_ARRAY | VT_VARIANT).
HRESULT NamesAsArray(const std::vector<std::string>& names, VARIANT* value);

}  // namespace vexo::com
