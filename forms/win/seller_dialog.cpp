// "Rechnungssteller": the seller settings that go into every e-invoice, and the default
// profile; read-only where the team keeps them.
#include <windows.h>

#include <commctrl.h>

#include <iterator>

#include "../dialog_controls.h"
#include "../dialogs.h"
#include "../seller_entries.h"
#include "dialog.h"
#include "files.h"
#include "wide.h"

namespace vexo::forms {
namespace {

constexpr DWORD kLabel = SS_LEFT | SS_LEFTNOWORDWRAP;
constexpr DWORD kEdit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr int kColumn = 288;  // the second column's offset
constexpr int kRow = 27;
constexpr int kFirstRow = 28;
constexpr int kFieldX = 124;  // a field's offset in its column, right of the widest label
constexpr int kFieldWidth = 152;
constexpr int kRows = 8;  // fields of the first column

DialogSpec Spec() {
    DialogSpec spec{L"Rechnungssteller", 576, 374, {}, {}};
    auto& c = spec.controls;
    c.push_back(
        {kSellerHeadingCompany, WC_STATICW, L"Unternehmen", kLabel, 8, 8, 0, 0, FontKind::Bold});
    for (size_t i = 0; i < std::size(kSellerFields); ++i) {
        int column = i < kRows ? 0 : kColumn;
        int y = kFirstRow + static_cast<int>(i < kRows ? i : i - kRows) * kRow;
        if (i == kRows)
            c.push_back({kSellerHeadingPayment, WC_STATICW, L"Kontakt und Zahlung", kLabel,
                         kColumn + 8, 8, 0, 0, FontKind::Bold});
        c.push_back({kSellerLabelFirst + static_cast<int>(i), WC_STATICW, kSellerFields[i].label,
                     kLabel, column + 8, y + 3, 0, 0});
        c.push_back({kSellerFieldFirst + static_cast<int>(i), WC_EDITW, L"", kEdit,
                     column + kFieldX, y, kFieldWidth, 21});
    }
    int y = kFirstRow + static_cast<int>(std::size(kSellerFields) - kRows) * kRow;
    c.push_back(
        {kSellerLabelMeans, WC_STATICW, L"&Zahlungsart:", kLabel, kColumn + 8, y + 3, 0, 0});
    c.push_back(
        {kSellerMeans, WC_COMBOBOXW, L"", kList, kColumn + kFieldX, y, kFieldWidth + 1, 21});
    y += kRow;
    c.push_back({kSellerLabelProfile, WC_STATICW, L"Pro&fil:", kLabel, kColumn + 8, y + 3, 0, 0});
    c.push_back(
        {kSellerProfile, WC_COMBOBOXW, L"", kList, kColumn + kFieldX, y, kFieldWidth + 1, 21});
    // The two switches below both columns, each on its own row: their texts are wider than a
    // column.
    c.push_back({kSellerSmallBusiness, WC_BUTTONW,
                 L"Kleinunternehmer (§ &19 UStG): keine Umsatzsteuer ausweisen",
                 WS_TABSTOP | BS_AUTOCHECKBOX, 8, 252, 400, 17});
    c.push_back({kSellerHybridPdf, WC_BUTTONW, L"\u201EE-Rechnung\u201C mit PDF/&A-3 (ZUGFeRD)",
                 WS_TABSTOP | BS_AUTOCHECKBOX, 8, 274, 400, 17});
    c.push_back({kSellerNote, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, 8, 298, 560, 28});
    c.push_back({IDOK, WC_BUTTONW, L"Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, 412, 340, 75, 25});
    c.push_back({IDCANCEL, WC_BUTTONW, L"Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 493, 340, 75, 25});
    spec.lines = {{8, 332, 560}};
    return spec;
}

class SellerDialog : public Dialog {
public:
    explicit SellerDialog(SellerEntries loaded) : Dialog(Spec()), loaded_(std::move(loaded)) {}

private:
    BOOL OnInit() override {
        for (size_t i = 0; i < std::size(kSellerFields); ++i) {
            auto it = loaded_.values.find(kSellerFields[i].term);
            if (it != loaded_.values.end())
                SetWindowTextW(Item(Field(i)), Wide(it->second).c_str());
        }
        int means = 0;
        auto code = loaded_.values.find(kMeansTerm);
        for (size_t i = 0; i < std::size(kMeansItems); ++i) {
            SendMessageW(Item(kSellerMeans), CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(kMeansItems[i].text));
            if (code != loaded_.values.end() && code->second == kMeansItems[i].code)
                means = static_cast<int>(i);
        }
        // A code the list does not offer stays as it is stored, shown as itself.
        if (code != loaded_.values.end() && means == 0 && !code->second.empty()) {
            other_means_ = code->second;
            means = static_cast<int>(
                SendMessageW(Item(kSellerMeans), CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(Wide(other_means_).c_str())));
        }
        SendMessageW(Item(kSellerMeans), CB_SETCURSEL, means, 0);
        int profile = 0;
        for (einvoice::Profile p : profiles_) {
            if (p == loaded_.profile)
                profile = static_cast<int>(SendMessageW(Item(kSellerProfile), CB_GETCOUNT, 0, 0));
            SendMessageW(Item(kSellerProfile), CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(Wide(einvoice::Info(p).label).c_str()));
        }
        SendMessageW(Item(kSellerProfile), CB_SETCURSEL, profile, 0);
        auto flag = loaded_.values.find(kSmallBusinessTerm);
        CheckDlgButton(
            hwnd(), kSellerSmallBusiness,
            flag != loaded_.values.end() && flag->second == "true" ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(hwnd(), kSellerHybridPdf, loaded_.hybrid_pdf ? BST_CHECKED : BST_UNCHECKED);
        AddToolTip(kSellerHybridPdf,
                   L"Word und Excel: \u201EE-Rechnung\u201C schreibt neben der XML die PDF/A-3 "
                   L"mit eingebetteter XML");
        AddToolTip(Field(11), L"Wird beim Speichern geprüft (Prüfziffern)");
        AddToolTip(Field(13),
                   L"Zahlungsbedingungen (BT-20), z. B. \u201EZahlbar innerhalb von 14 Tagen ohne "
                   L"Abzug.\u201C oder Skonto: #SKONTO#TAGE=14#PROZENT=2.00#");
        AddToolTip(kSellerProfile, L"Profil einer E-Rechnung, wenn keines verlangt wird");
        if (loaded_.read_only) {
            for (size_t i = 0; i < std::size(kSellerFields); ++i)
                SendMessageW(Item(Field(i)), EM_SETREADONLY, TRUE, 0);
            EnableWindow(Item(kSellerMeans), FALSE);
            EnableWindow(Item(kSellerSmallBusiness), FALSE);
            SetWindowTextW(Item(kSellerNote), Wide(loaded_.note).c_str());
        }
        return TRUE;
    }

    static int Field(size_t i) { return kSellerFieldFirst + static_cast<int>(i); }

    SellerEntries Entered() const {
        SellerEntries e = loaded_;
        for (size_t i = 0; i < std::size(kSellerFields); ++i) {
            // As vexo.ini will hold it: in the ANSI code page.
            std::string text = FromAnsi(ToAnsi(Narrow(WindowText(Item(Field(i))))));
            size_t first = text.find_first_not_of(" \t");
            size_t last = text.find_last_not_of(" \t");
            e.values[kSellerFields[i].term] =
                first == std::string::npos ? "" : text.substr(first, last - first + 1);
        }
        auto means = static_cast<size_t>(SendMessageW(Item(kSellerMeans), CB_GETCURSEL, 0, 0));
        e.values[kMeansTerm] =
            means < std::size(kMeansItems) ? kMeansItems[means].code : other_means_;
        e.values[kSmallBusinessTerm] =
            IsDlgButtonChecked(hwnd(), kSellerSmallBusiness) == BST_CHECKED ? "true" : "";
        e.hybrid_pdf = IsDlgButtonChecked(hwnd(), kSellerHybridPdf) == BST_CHECKED;
        auto profile = static_cast<size_t>(SendMessageW(Item(kSellerProfile), CB_GETCURSEL, 0, 0));
        e.profile = profile < profiles_.size() ? profiles_[profile] : loaded_.profile;
        return e;
    }

    void OnCommand(int id, int code, HWND) override {
        if (code != BN_CLICKED) return;
        if (id == IDCANCEL) End(IDCANCEL);
        if (id != IDOK) return;
        SellerEntries entered = Entered();
        HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        bool saved = SaveSellerEntries(loaded_, entered);
        SetCursor(old);
        if (saved) End(IDOK);
    }

    SellerEntries loaded_;
    std::string other_means_;
    const std::vector<einvoice::Profile> profiles_ = OfferedProfiles();  // the list's items
};

}  // namespace

bool ShowSellerDialog(HWND owner) {
    SellerDialog dialog(LoadSellerEntries());
    return dialog.ShowModal(owner) == IDOK;
}

}  // namespace vexo::forms
