#include "infopath_entries.h"

#include "settings.h"

namespace vexo::forms {

InfoPathEntries LoadInfoPathEntries() {
    Settings s = Settings::Load();
    return {s.Get(setting::kNameSpace), s.Get(setting::kPath)};
}

void SaveInfoPathEntries(const InfoPathEntries& entries) {
    UpdateSettings([&](Settings& s) {
        s.Set(setting::kNameSpace, entries.name_space);
        s.Set(setting::kPath, entries.path);
    });
}

}  // namespace vexo::forms
