// "Vexo Prüfung": the journal's check summary, as `vexo check` prints it, to read and copy.
#include <windows.h>

#include <commctrl.h>

#include "../dialog_controls.h"
#include "../dialogs.h"
#include "dialog.h"
#include "wide.h"

namespace vexo::forms {
namespace {

DialogSpec Spec() {
    return {
        L"Vexo Prüfung",
        480,
        321,
        {
            {kCheckSummary, WC_EDITW, L"",
             WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                 ES_AUTOVSCROLL | ES_AUTOHSCROLL,
             8, 8, 463, 273},
            {IDCANCEL, WC_BUTTONW, L"Schließen", WS_TABSTOP | BS_DEFPUSHBUTTON, 396, 288, 75, 25},
        },
        {}};
}

// An edit control breaks lines at CR LF only.
std::wstring WithWindowsLineBreaks(const std::string& text) {
    std::wstring wide = Wide(text), result;
    result.reserve(wide.size() + wide.size() / 16);
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) result += L'\r';
        result += wide[i];
    }
    return result;
}

class CheckDialog : public Dialog {
public:
    explicit CheckDialog(const std::string& summary) : Dialog(Spec()), summary_(summary) {}

private:
    BOOL OnInit() override {
        SetWindowTextW(Item(kCheckSummary), WithWindowsLineBreaks(summary_).c_str());
        SetFocus(Item(IDCANCEL));
        return FALSE;
    }

    void OnCommand(int id, int code, HWND) override {
        if (code == BN_CLICKED && (id == IDCANCEL || id == IDOK)) End(IDOK);
    }

    std::string summary_;
};

}  // namespace

void ShowCheckDialog(HWND owner, const std::string& summary) {
    CheckDialog dialog(summary);
    dialog.ShowModal(owner);
}

}  // namespace vexo::forms
