// "Nummer stornieren": the reason for voiding one number, asked before anything changes.
#include <windows.h>

#include <commctrl.h>

#include "../dialog_controls.h"
#include "../dialogs.h"
#include "dialog.h"
#include "wide.h"

namespace vexo::forms {
namespace {

constexpr DWORD kLabel = SS_LEFT | SS_LEFTNOWORDWRAP;
// Long enough for any reason worth writing; the journal keeps it on one line.
constexpr int kReasonLimit = 200;

DialogSpec Spec() {
    return {
        L"Nummer stornieren",
        360,
        121,
        {
            {kVoidLabelNumber, WC_STATICW, L"Nummer:", kLabel, 8, 11, 0, 0},
            {kVoidNumber, WC_STATICW, L"", kLabel | SS_NOPREFIX, 64, 11, 0, 0, FontKind::Bold},
            {kVoidLabelReason, WC_STATICW, L"&Grund der Stornierung:", kLabel, 8, 36, 0, 0},
            {kVoidReason, WC_EDITW, L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 8, 52, 343, 21},
            {IDOK, WC_BUTTONW, L"Stornieren", WS_TABSTOP | BS_DEFPUSHBUTTON, 196, 88, 75, 25},
            {IDCANCEL, WC_BUTTONW, L"Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 276, 88, 75, 25},
        },
        {}};
}

class VoidDialog : public Dialog {
public:
    VoidDialog(const std::string& number, const VoidAction& void_number)
        : Dialog(Spec()), number_(number), void_number_(void_number) {}

private:
    BOOL OnInit() override {
        SetWindowTextW(Item(kVoidNumber), Wide(number_).c_str());
        SendMessageW(Item(kVoidReason), EM_LIMITTEXT, kReasonLimit, 0);
        SetFocus(Item(kVoidReason));
        return FALSE;
    }

    void OnCommand(int id, int code, HWND) override {
        if (code != BN_CLICKED) return;
        if (id == IDCANCEL) End(IDCANCEL);
        if (id != IDOK) return;
        // A refusal is shown and the reason can be changed.
        if (VoidWithReason(void_number_, Narrow(WindowText(Item(kVoidReason)))))
            End(IDOK);
        else
            SendMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kVoidReason)), TRUE);
    }

    std::string number_;
    const VoidAction& void_number_;
};

}  // namespace

bool ShowVoidDialog(HWND owner, const std::string& number, const VoidAction& void_number) {
    VoidDialog dialog(number, void_number);
    return dialog.ShowModal(owner) == IDOK;
}

}  // namespace vexo::forms
