#include "message_box.h"

#include <commctrl.h>

#include <vector>

#include "activation_context.h"
#include "dialog.h"
#include "handles.h"

namespace vexo::forms {
namespace {

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Task dialogs come with comctl32 6 only; outside the activation context the process may get
// version 5, which has none. So it is looked up, not imported.
int ShowTaskDialog(HWND owner, const wchar_t* caption, const std::wstring& text,
                   std::initializer_list<BoxButton> buttons) {
    win32::Library comctl(LoadLibraryW(L"comctl32.dll"));
    if (!comctl) return 0;
    auto task_dialog = reinterpret_cast<TaskDialogFunction>(
        reinterpret_cast<void*>(GetProcAddress(comctl.Get(), "TaskDialogIndirect")));
    int chosen = 0;
    if (task_dialog) {
        std::vector<TASKDIALOG_BUTTON> list;
        for (const BoxButton& b : buttons) list.push_back({b.id, b.text});
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        config.hInstance = ModuleInstance();
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pszWindowTitle = caption;
        config.pszMainIcon = TD_WARNING_ICON;
        config.pszContent = text.c_str();
        config.cButtons = static_cast<UINT>(list.size());
        config.pButtons = list.data();
        config.nDefaultButton = list.empty() ? 0 : list.front().nButtonID;
        if (FAILED(task_dialog(&config, &chosen, nullptr, nullptr))) chosen = 0;
    }
    return chosen;
}

}  // namespace

int AskQuestion(HWND owner, const wchar_t* caption, const std::wstring& text,
                std::initializer_list<BoxButton> buttons, UINT message_box_style) {
    int chosen = 0;
    {
        ActivationContext context;
        chosen = ShowTaskDialog(owner, caption, text, buttons);
    }
    if (chosen == 0) chosen = MessageBoxW(owner, text.c_str(), caption, message_box_style);
    return chosen == 0 ? IDCANCEL : chosen;
}

void ShowErrorMessage(HWND owner, const std::wstring& text) {
    MessageBoxW(owner, text.c_str(), L"Fehler", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace vexo::forms
