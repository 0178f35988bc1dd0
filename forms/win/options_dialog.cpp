// "Vexo Optionen": the number format and the next counter, with a live preview, and the list of
// number ranges whose selected one the fields edit.
#include <windows.h>

#include <commctrl.h>

#include <optional>

#include "../dialog_controls.h"
#include "../dialogs.h"
#include "../message_box.h"
#include "../options_entries.h"
#include "../range_list.h"
#include "dialog.h"
#include "error.h"
#include "files.h"
#include "number_format.h"
#include "number_source.h"
#include "wide.h"

namespace vexo::forms {
namespace {

constexpr DWORD kLabel = SS_LEFT | SS_LEFTNOWORDWRAP;
constexpr DWORD kEdit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr UINT kShowPreview = WM_APP + 1;   // the preview once the window shows
constexpr UINT kCheckCounter = WM_APP + 2;  // the counter check after leaving the field
constexpr INT_PTR kReopen = 100;            // the team connection changed: open anew
constexpr int kCompactWidth = 289;
// The range list stands right of the fields; the dialog widens by this to show it, so that
// with "Standard" alone it keeps its size and layout.
constexpr int kRangesWidth = 216;
constexpr int kPanel = 297;  // left edge of the range list's column

DialogSpec Spec() {
    return {
        L"Vexo Optionen",
        kCompactWidth,
        305,
        {
            {kOptionsHeadingText, WC_STATICW, L"Text und Datum", kLabel, 8, 8, 91, 13,
             FontKind::Bold},
            {kOptionsLabelTextBefore, WC_STATICW, L"Text &vor:", kLabel, 8, 27, 45, 13},
            {kOptionsTextBefore, WC_EDITW, L"", kEdit, 96, 24, 184, 21},
            {kOptionsLabelPrefix, WC_STATICW, L"D&atum:", kLabel, 8, 57, 35, 13},
            {kOptionsPrefix, WC_COMBOBOXW, L"", kList, 96, 53, 185, 21},
            {kOptionsLabelSep, WC_STATICW, L"&Trennzeichen:", kLabel, 8, 85, 68, 13},
            {kOptionsSep, WC_COMBOBOXW, L"", kList, 96, 82, 185, 21},
            {kOptionsLabelTextAfter, WC_STATICW, L"Text &danach:", kLabel, 8, 113, 64, 13},
            {kOptionsTextAfter, WC_EDITW, L"", kEdit, 96, 112, 184, 21},
            {kOptionsHeadingCounter, WC_STATICW, L"Zähler", kLabel, 8, 144, 36, 13, FontKind::Bold},
            {kOptionsLabelCounter, WC_STATICW, L"Nächster &Zähler:", kLabel, 8, 164, 80, 13},
            {kOptionsCounter, WC_EDITW, L"1", kEdit, 96, 160, 57, 21},
            {kOptionsLabelPadding, WC_STATICW, L"&Stellen:", kLabel, 184, 163, 36, 13},
            {kOptionsPadding, WC_COMBOBOXW, L"", kList, 224, 160, 57, 21},
            {kOptionsLeadingText, WC_BUTTONW, L"Zähler vor Text und Datum",
             WS_TABSTOP | BS_AUTOCHECKBOX, 96, 188, 151, 17},
            {kOptionsLabelPreview, WC_STATICW, L"Vorschau:", kLabel, 8, 210, 48, 13},
            {kOptionsPreview, WC_STATICW, L"1", kLabel | SS_NOPREFIX | SS_ENDELLIPSIS, 60, 210, 221,
             13},
            {kOptionsOk, WC_BUTTONW, L"Ok", WS_TABSTOP | BS_PUSHBUTTON, 128, 272, 75, 25},
            {IDCANCEL, WC_BUTTONW, L"Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 208, 272, 75, 25},
            {kOptionsPreviewButton, WC_BUTTONW, L"Vorscha&u",
             WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 8, 238, 75, 24},
            {kOptionsTeam, WC_BUTTONW, L"T&eam...", WS_TABSTOP | BS_PUSHBUTTON, 8, 234, 75, 25},
            {kOptionsSeller, WC_BUTTONW, L"Re&chnungssteller...", WS_TABSTOP | BS_PUSHBUTTON, 89,
             234, 110, 25},
            {kOptionsRangesButton, WC_BUTTONW, L"Be&reiche \u00BB", WS_TABSTOP | BS_PUSHBUTTON, 8,
             185, 80, 23},
            {kOptionsHeadingRanges, WC_STATICW, L"Bereiche", kLabel, kPanel, 8, 50, 13,
             FontKind::Bold},
            {kOptionsRanges, WC_LISTBOXW, L"",
             WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, kPanel, 24,
             104, 121},
            {kOptionsRangeNew, WC_BUTTONW, L"&Neu...", WS_TABSTOP | BS_PUSHBUTTON, 409, 24, 88, 25},
            {kOptionsRangeRename, WC_BUTTONW, L"U&mbenennen...", WS_TABSTOP | BS_PUSHBUTTON, 409,
             53, 88, 25},
            {kOptionsRangeActive, WC_BUTTONW, L"Dea&ktivieren", WS_TABSTOP | BS_PUSHBUTTON, 409, 82,
             88, 25},
            {kOptionsLabelRestart, WC_STATICW, L"Neu&beginn:", kLabel, kPanel, 164, 70, 13},
            {kOptionsRestart, WC_COMBOBOXW, L"", kList, 372, 160, 125, 21},
            {kOptionsLabelFirst, WC_STATICW, L"Erster Zä&hler:", kLabel, kPanel, 190, 72, 13},
            {kOptionsFirst, WC_EDITW, L"1", kEdit, 372, 186, 57, 21},
        },
        {{104, 15, 177}, {48, 152, 233}, {8, 266, 273}}};
}

class OptionsDialog : public Dialog {
public:
    // `ranges`: every range of the source; none where its settings name "Standard" alone.
    OptionsDialog(RangeSettings settings, OptionsEntries entries, std::optional<RangeList> ranges)
        : Dialog(Spec()),
          settings_(std::move(settings)),
          loaded_(std::move(entries)),
          ranges_(std::move(ranges)) {}

private:
    static constexpr int kPanelControls[] = {
        kOptionsHeadingRanges, kOptionsRanges,      kOptionsRangeNew,
        kOptionsRangeRename,   kOptionsRangeActive, kOptionsLabelRestart,
        kOptionsRestart,       kOptionsLabelFirst,  kOptionsFirst};

    BOOL OnInit() override {
        ShowWindow(Item(kOptionsPreviewButton), SW_HIDE);
        for (int id : kPanelControls) ShowWindow(Item(id), SW_HIDE);
        for (const char* text : kPrefixKindTexts) AddItem(kOptionsPrefix, text);
        for (const char* text : kSeparatorKindTexts) AddItem(kOptionsSep, text);
        for (int padding = 0; padding < kPaddingItemCount; ++padding)
            AddItem(kOptionsPadding, std::to_string(WidthOfPadding(padding)));
        SendMessageW(Item(kOptionsCounter), EM_LIMITTEXT, kCounterMaxLength, 0);
        SetWindowSubclass(Item(kOptionsCounter), CounterProcedure, 0,
                          reinterpret_cast<DWORD_PTR>(this));
        AddToolTip(kOptionsPrefix, L"Datum (Jahr und/oder Monat)");
        AddToolTip(kOptionsSep, L"Datumstrennzeichen (nur zw. Monat und Jahr)");
        AddToolTip(kOptionsPadding, L"Anzahl der Zählerstellen");

        AddToolTip(kOptionsTeam, L"Team-Verbindung: Nummernkreis auf einem Datenbankserver");
        AddToolTip(kOptionsSeller, L"Angaben des Rechnungsstellers für E-Rechnungen");
        if (!settings_.caption.empty())
            SetWindowTextW(hwnd(), (L"Vexo Optionen \u2013 " + Wide(settings_.caption)).c_str());

        loading_ = true;
        Show(loaded_);
        loading_ = false;
        if (ranges_) {
            for (const char* text : kRestartItemTexts) AddItem(kOptionsRestart, text);
            SendMessageW(Item(kOptionsFirst), EM_LIMITTEXT, kCounterMaxLength, 0);
            AddToolTip(kOptionsRestart, L"Wann der Zähler wieder mit dem ersten Zähler beginnt");
            ShowRangeRule();
            FillRangeList();
            // Ranges beside "Standard" are shown at once; else the list is a click away.
            if (ranges_->ranges().size() > 1) ShowRanges();
        } else {
            ShowWindow(Item(kOptionsRangesButton), SW_HIDE);
        }
        PostMessageW(hwnd(), kShowPreview, 0, 0);
        return TRUE;
    }

    void ShowRanges() {
        if (expanded_) return;
        expanded_ = true;
        ShowWindow(Item(kOptionsRangesButton), SW_HIDE);
        for (int id : kPanelControls) ShowWindow(Item(id), SW_SHOW);
        DialogSpec& layout = spec();
        layout.client_width += kRangesWidth;
        for (ControlSpec& c : layout.controls)
            if (c.id == kOptionsOk || c.id == IDCANCEL) c.x += kRangesWidth;
        Relayout();
    }

    void OnPaint(HDC dc) override {
        if (!expanded_) return;
        const int thickness = Scale(1) > 0 ? Scale(1) : 1;
        const int right = kCompactWidth + kRangesWidth - 8;
        // The heading's line and the counter's, in the list's column; the buttons' line under both.
        for (auto [left, y] : {std::pair{352, 15}, {kPanel, 152}, {281, 232}}) {
            RECT r{Scale(left), Scale(y), Scale(right), Scale(y) + thickness};
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        }
    }

    void FillRangeList() {
        SendMessageW(Item(kOptionsRanges), LB_RESETCONTENT, 0, 0);
        for (const RangeEntries& r : ranges_->ranges())
            SendMessageW(Item(kOptionsRanges), LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(Wide(RangeListText(r)).c_str()));
        SendMessageW(Item(kOptionsRanges), LB_SETCURSEL, selected_, 0);
        const RangeEntries& r = ranges_->ranges().at(selected_);
        // Only a range added now can be renamed; "Standard" stays active.
        EnableWindow(Item(kOptionsRangeRename), !r.stored);
        EnableWindow(Item(kOptionsRangeActive), selected_ != 0);
        SetWindowTextW(Item(kOptionsRangeActive), r.active ? L"Dea&ktivieren" : L"A&ktivieren");
    }

    void ShowRangeRule() {
        const RangeEntries& r = ranges_->ranges().at(selected_);
        SendMessageW(Item(kOptionsRestart), CB_SETCURSEL, static_cast<WPARAM>(r.restart_index), 0);
        SetWindowTextW(Item(kOptionsFirst), Wide(r.first_text).c_str());
    }

    // The fields into the selected range, which keeps them while another is shown.
    void KeepRange() {
        if (!ranges_) return;
        RangeEntries& r = ranges_->at(selected_);
        r.format = Entries();
        r.restart_index = static_cast<int>(SendMessageW(Item(kOptionsRestart), CB_GETCURSEL, 0, 0));
        r.first_text = Text(kOptionsFirst);
    }

    void ShowRange(size_t index) {
        selected_ = index;
        loading_ = true;
        Show(ranges_->ranges().at(index).format);
        ShowRangeRule();
        loading_ = false;
        FillRangeList();
        RefreshPreview();
    }

    void SelectRange() {
        auto index = SendMessageW(Item(kOptionsRanges), LB_GETCURSEL, 0, 0);
        if (index < 0 || static_cast<size_t>(index) == selected_) return;
        KeepRange();
        ShowRange(static_cast<size_t>(index));
    }

    void AddRange() {
        KeepRange();
        size_t like = selected_;
        if (ShowRangeNameDialog(hwnd(), L"Neuer Bereich", "",
                                [&](const std::string& name) { return ranges_->Add(name, like); }))
            ShowRange(ranges_->ranges().size() - 1);
    }

    void RenameRange() {
        size_t index = selected_;
        if (ShowRangeNameDialog(
                hwnd(), L"Bereich umbenennen", ranges_->ranges().at(index).name,
                [&](const std::string& name) { return ranges_->Rename(index, name); }))
            FillRangeList();
    }

    void ToggleRange() {
        if (ranges_->SetActive(selected_, !ranges_->ranges().at(selected_).active)) FillRangeList();
    }

    void AddItem(int id, const std::string& text) {
        SendMessageW(Item(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
    }

    void Show(const OptionsEntries& e) {
        SetWindowTextW(Item(kOptionsTextBefore), Wide(e.text_before).c_str());
        SendMessageW(Item(kOptionsPrefix), CB_SETCURSEL, static_cast<WPARAM>(e.prefix_index), 0);
        SendMessageW(Item(kOptionsSep), CB_SETCURSEL, static_cast<WPARAM>(e.sep_index), 0);
        SetWindowTextW(Item(kOptionsTextAfter), Wide(e.text_after).c_str());
        SetWindowTextW(Item(kOptionsCounter), Wide(e.counter_text).c_str());
        SendMessageW(Item(kOptionsPadding), CB_SETCURSEL, static_cast<WPARAM>(e.padding_index), 0);
        CheckDlgButton(hwnd(), kOptionsLeadingText, e.leading_text ? BST_CHECKED : BST_UNCHECKED);
    }

    // The edits' text as the settings file will hold it: in the ANSI code page.
    std::string Text(int id) const { return FromAnsi(ToAnsi(Narrow(WindowText(Item(id))))); }

    int Index(int id) const {
        auto index = static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
        return index < 0 ? 0 : index;
    }

    OptionsEntries Entries() const {
        OptionsEntries e;
        e.text_before = Text(kOptionsTextBefore);
        e.prefix_index = Index(kOptionsPrefix);
        e.sep_index = Index(kOptionsSep);
        e.text_after = Text(kOptionsTextAfter);
        e.counter_text = Text(kOptionsCounter);
        e.padding_index = Index(kOptionsPadding);
        e.leading_text = IsDlgButtonChecked(hwnd(), kOptionsLeadingText) == BST_CHECKED;
        return e;
    }

    void RefreshPreview() {
        std::string preview = ComposePreview(Entries(), CurrentPlatform().Now());
        SetWindowTextW(Item(kOptionsPreview), Wide(preview).c_str());
    }

    void OnCommand(int id, int code, HWND) override {
        switch (id) {
            case kOptionsTextBefore:
            case kOptionsTextAfter:
            case kOptionsCounter:
                if (code == EN_CHANGE && !loading_) RefreshPreview();
                break;
            case kOptionsPrefix:
            case kOptionsSep:
            case kOptionsPadding:
                if (code == CBN_SELCHANGE) RefreshPreview();
                break;
            case kOptionsLeadingText:
            case kOptionsPreviewButton:
                if (code == BN_CLICKED) RefreshPreview();
                break;
            case kOptionsOk:
                if (code != BN_CLICKED) break;
                Save();
                break;
            case kOptionsTeam:
                if (code == BN_CLICKED && ShowTeamConnectionDialog(hwnd())) End(kReopen);
                break;
            case kOptionsSeller:
                if (code == BN_CLICKED) ShowSellerDialog(hwnd());
                break;
            case kOptionsRangesButton:
                if (code == BN_CLICKED && ranges_) ShowRanges();
                break;
            case kOptionsRanges:
                if (code == LBN_SELCHANGE && ranges_) SelectRange();
                break;
            case kOptionsRangeNew:
                if (code == BN_CLICKED && ranges_) AddRange();
                break;
            case kOptionsRangeRename:
                if (code == BN_CLICKED && ranges_) RenameRange();
                break;
            case kOptionsRangeActive:
                if (code == BN_CLICKED && ranges_) ToggleRange();
                break;
            case IDCANCEL: End(IDCANCEL); break;
            default:  // IDOK from the Enter key: this dialog has no default button
                break;
        }
    }

    bool OnMessage(UINT message, WPARAM, LPARAM, INT_PTR& result) override {
        if (message == kShowPreview) {
            RefreshPreview();
        } else if (message == kCheckCounter) {
            if (!CheckCounterText(Text(kOptionsCounter))) FocusCounter();
        } else {
            return false;
        }
        result = TRUE;
        return true;
    }

    void Save() {
        if (ranges_) {
            KeepRange();
            size_t refused = selected_;
            if (SaveDialogRanges(*ranges_, CurrentPlatform().Now(), NumberWasIssued, &refused)) {
                End(IDOK);
                return;
            }
            if (refused != selected_) ShowRange(refused);
            FocusCounter();
            return;
        }
        HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        RangeSave saved = SaveRangeOptionsEntries(*OpenNumberSource(), Entries());
        SetCursor(old);
        if (saved == RangeSave::Saved) End(IDOK);
        if (saved == RangeSave::CounterRefused) FocusCounter();
    }

    void FocusCounter() {
        SendMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kOptionsCounter)), TRUE);
    }

    // Leaving the counter field for another control of the dialog checks it; "Abbrechen"
    // does not, and neither does a message box or another window taking the focus.
    static LRESULT CALLBACK CounterProcedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam, UINT_PTR, DWORD_PTR data) {
        if (message == WM_KILLFOCUS) {
            auto self = reinterpret_cast<OptionsDialog*>(data);
            auto next = reinterpret_cast<HWND>(wparam);
            if (next && IsChild(self->hwnd(), next) && next != self->Item(IDCANCEL))
                PostMessageW(self->hwnd(), kCheckCounter, 0, 0);
        } else if (message == WM_NCDESTROY) {
            RemoveWindowSubclass(window, CounterProcedure, 0);
        }
        return DefSubclassProc(window, message, wparam, lparam);
    }

    RangeSettings settings_;
    OptionsEntries loaded_;
    std::optional<RangeList> ranges_;
    size_t selected_ = 0;
    bool expanded_ = false;
    bool loading_ = false;
};

}  // namespace

void ShowOptionsDialog(HWND owner) {
    for (;;) {
        std::unique_ptr<NumberSource> source = OpenNumberSource();
        RangeSettings settings = source->ReadRangeSettings();
        OptionsEntries entries;
        std::optional<RangeList> ranges;
        try {
            if (settings.every_range) {
                entries = LoadOptionsEntries();
                ranges.emplace(LoadDialogRanges(entries));
            } else {
                entries = LoadRangeOptionsEntries(*source);
            }
        } catch (const Error& e) {
            if (!settings.connection_may_mend) throw;
            // Without the range there is nothing to edit, but the connection can be mended.
            int chosen =
                AskQuestion(owner, L"Vexo Team",
                            Wide(e.what()) + L"\r\n\r\nMöchten Sie die Team-Verbindung ändern?",
                            {{IDOK, L"Team-&Verbindung..."}, {IDCANCEL, L"Abbrechen"}},
                            MB_OKCANCEL | MB_ICONWARNING);
            if (chosen == IDOK && ShowTeamConnectionDialog(owner)) continue;
            return;
        }
        OptionsDialog dialog(std::move(settings), std::move(entries), std::move(ranges));
        if (dialog.ShowModal(owner) != kReopen) return;
    }
}

}  // namespace vexo::forms
