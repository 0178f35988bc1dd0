// "Gutschrift zur E-Rechnung": a sent e-invoice is not voided but cancelled by a credit note
// under a number of its own; asked are the range it draws from, the reason and the folder.
#include <windows.h>

#include <commctrl.h>

#include "../dialog_controls.h"
#include "../dialogs.h"
#include "dialog.h"
#include "wide.h"

namespace vexo::forms {
namespace {

constexpr DWORD kLabel = SS_LEFT | SS_LEFTNOWORDWRAP;
// The journal keeps the reason on one line, as a void's.
constexpr int kReasonLimit = 200;

DialogSpec Spec() {
    constexpr DWORD kEdit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    return {
        L"Gutschrift zur E-Rechnung",
        400,
        253,
        {
            {kCreditNoteLabelNumber, WC_STATICW, L"Nummer:", kLabel, 8, 11, 0, 0},
            {kCreditNoteNumber, WC_STATICW, L"", kLabel | SS_NOPREFIX, 64, 11, 0, 0,
             FontKind::Bold},
            {kCreditNoteExplanation, WC_STATICW,
             L"Diese Nummer trägt eine E-Rechnung. Eine versandte Rechnung wird nicht "
             L"storniert, sondern durch eine Gutschrift mit denselben Positionen aufgehoben, "
             L"die sich auf sie bezieht.",
             SS_LEFT | SS_NOPREFIX, 8, 32, 383, 45},
            {kCreditNoteLabelRange, WC_STATICW, L"&Nummernbereich der Gutschrift:", kLabel, 8, 84,
             0, 0},
            {kCreditNoteRange, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 8,
             100, 200, 21},
            {kCreditNoteLabelReason, WC_STATICW, L"&Grund:", kLabel, 8, 130, 0, 0},
            {kCreditNoteReason, WC_EDITW, L"", kEdit, 8, 146, 383, 21},
            {kCreditNoteLabelFolder, WC_STATICW, L"&Ordner der Gutschrift:", kLabel, 8, 176, 0, 0},
            {kCreditNoteFolder, WC_EDITW, L"", kEdit, 8, 192, 383, 21},
            {IDOK, WC_BUTTONW, L"Gutschrift schreiben", WS_TABSTOP | BS_DEFPUSHBUTTON, 181, 222,
             130, 25},
            {IDCANCEL, WC_BUTTONW, L"Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 316, 222, 75, 25},
        },
        {}};
}

class CreditNoteDialog : public Dialog {
public:
    CreditNoteDialog(const std::string& number, const CreditNoteRanges& ranges,
                     const std::string& folder, const CreditNoteAction& write)
        : Dialog(Spec()), number_(number), ranges_(ranges), folder_(folder), write_(write) {}

private:
    BOOL OnInit() override {
        SetWindowTextW(Item(kCreditNoteNumber), Wide(number_).c_str());
        for (const std::string& name : ranges_.names)
            SendMessageW(Item(kCreditNoteRange), CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(Wide(name).c_str()));
        SendMessageW(Item(kCreditNoteRange), CB_SETCURSEL, static_cast<WPARAM>(ranges_.offered), 0);
        SendMessageW(Item(kCreditNoteReason), EM_LIMITTEXT, kReasonLimit, 0);
        SetWindowTextW(Item(kCreditNoteFolder), Wide(folder_).c_str());
        SetFocus(Item(kCreditNoteReason));
        return FALSE;
    }

    void OnCommand(int id, int code, HWND) override {
        if (code != BN_CLICKED) return;
        if (id == IDCANCEL) End(IDCANCEL);
        if (id != IDOK) return;
        LRESULT chosen = SendMessageW(Item(kCreditNoteRange), CB_GETCURSEL, 0, 0);
        std::string range = chosen >= 0 && static_cast<size_t>(chosen) < ranges_.names.size()
                                ? ranges_.names[static_cast<size_t>(chosen)]
                                : std::string();
        // A refusal is shown and the entries can be changed.
        if (WriteCreditNote(write_, range, Narrow(WindowText(Item(kCreditNoteReason))),
                            Narrow(WindowText(Item(kCreditNoteFolder)))))
            End(IDOK);
        else
            SendMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kCreditNoteReason)),
                         TRUE);
    }

    std::string number_;
    CreditNoteRanges ranges_;
    std::string folder_;
    const CreditNoteAction& write_;
};

}  // namespace

bool ShowCreditNoteDialog(HWND owner, const std::string& number, const CreditNoteRanges& ranges,
                          const std::string& folder, const CreditNoteAction& write) {
    CreditNoteDialog dialog(number, ranges, folder, write);
    return dialog.ShowModal(owner) == IDOK;
}

}  // namespace vexo::forms
