// Messages on Windows: a task-modal box captioned "Vexo".
#include <windows.h>

#include "native.h"
#include "wide_text.h"

namespace vexo::native {

using win32::Wide;

void ShowMessage(const std::string& text, MessageKind kind) {
    UINT icon = kind == MessageKind::Error         ? MB_ICONERROR
                : kind == MessageKind::Warning     ? MB_ICONWARNING
                : kind == MessageKind::Information ? MB_ICONINFORMATION
                                                   : 0;
    MessageBoxW(GetActiveWindow(), Wide(text).c_str(), L"Vexo", MB_OK | icon | MB_TASKMODAL);
}

}  // namespace vexo::native
