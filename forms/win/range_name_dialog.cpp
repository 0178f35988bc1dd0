// "Neuer Bereich" and "Bereich umbenennen": the name of a number range.
#include <windows.h>

#include <commctrl.h>

#include "../dialog_controls.h"
#include "../dialogs.h"
#include "dialog.h"
#include "wide.h"

namespace vexo::forms {
namespace {

constexpr DWORD kLabel = SS_LEFT | SS_LEFTNOWORDWRAP;
constexpr int kNameLimit = 40;  // the file's limit; longer names are refused with its message

DialogSpec Spec(const wchar_t* caption) {
    return {
        caption,
        260,
        97,
        {
            {kRangeNameLabel, WC_STATICW, L"&Name des Bereichs:", kLabel, 8, 12, 0, 0},
            {kRangeName, WC_EDITW, L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 8, 28, 243, 21},
            {IDOK, WC_BUTTONW, L"Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, 96, 64, 75, 25},
            {IDCANCEL, WC_BUTTONW, L"Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 176, 64, 75, 25},
        },
        {}};
}

class RangeNameDialog : public Dialog {
public:
    RangeNameDialog(const wchar_t* caption, const std::string& name, const NameAction& accept)
        : Dialog(Spec(caption)), name_(name), accept_(accept) {}

private:
    BOOL OnInit() override {
        SendMessageW(Item(kRangeName), EM_LIMITTEXT, kNameLimit + 1, 0);
        SetWindowTextW(Item(kRangeName), Wide(name_).c_str());
        SendMessageW(Item(kRangeName), EM_SETSEL, 0, -1);
        SetFocus(Item(kRangeName));
        return FALSE;
    }

    void OnCommand(int id, int code, HWND) override {
        if (code != BN_CLICKED) return;
        if (id == IDCANCEL) End(IDCANCEL);
        if (id != IDOK) return;
        // A refused name is shown and can be changed.
        if (accept_(Narrow(WindowText(Item(kRangeName)))))
            End(IDOK);
        else
            SendMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kRangeName)), TRUE);
    }

    std::string name_;
    const NameAction& accept_;
};

}  // namespace

bool ShowRangeNameDialog(HWND owner, const wchar_t* caption, const std::string& name,
                         const NameAction& accept) {
    RangeNameDialog dialog(caption, name, accept);
    return dialog.ShowModal(owner) == IDOK;
}

}  // namespace vexo::forms
