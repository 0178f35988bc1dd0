#pragma once

// Which Office application connects the add-in, and which generation of it.
#include <oaidl.h>

#include <string>

#include "host_state.h"

namespace vexo::office {

// The host kind of an Office application object: by its Name, else by the collections it
// has (XDocuments, Workbooks, Documents); false for any other application.
bool RecognizeHost(IDispatch* application, TadxOfficeHostApp& kind);
// The major version of a version text ("11.0" gives 11); 0 when it has none.
int MajorVersion(const std::string& version);

}  // namespace vexo::office
