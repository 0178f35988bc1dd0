// "Vexo Logile": the issue log in a virtual list view. The rows come from the number source
// as it draws them (the log file's LogTable, or the team database a page at a time, on
// demand), so a log of a million numbers opens as fast as one of ten.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
#include <windowsx.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../dialog_controls.h"
#include "../dialogs.h"
#include "../log_viewer_ledger.h"
#include "../message_box.h"
#include "dialog.h"
#include "error.h"
#include "handles.h"
#include "issue_log.h"
#include "log_rows.h"
#include "number_source.h"
#include "platform.h"
#include "wide.h"

namespace vexo::forms {
namespace {

constexpr int kRowHeight = 18;
constexpr int kNavigatorButtonWidth = 28;

DialogSpec Spec() {
    constexpr DWORD kNavigator = BS_OWNERDRAW;
    return {
        L"Vexo Logile",
        576,
        406,
        {
            {kLogfileList, WC_LISTVIEWW, L"",
             WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                 LVS_SHOWSELALWAYS,
             8, 8, 561, 361},
            {kLogfileFirst, WC_BUTTONW, L"Erster Datensatz", kNavigator, 8, 373,
             kNavigatorButtonWidth, 24},
            {kLogfilePrior, WC_BUTTONW, L"Vorheriger Datensatz", kNavigator, 36, 373,
             kNavigatorButtonWidth, 24},
            {kLogfileNext, WC_BUTTONW, L"Nächster Datensatz", kNavigator, 64, 373,
             kNavigatorButtonWidth, 24},
            {kLogfileLast, WC_BUTTONW, L"Letzter Datensatz", kNavigator, 92, 373,
             kNavigatorButtonWidth, 24},
            {kLogfileVoid, WC_BUTTONW, L"Stornieren...", WS_TABSTOP | BS_PUSHBUTTON, 336, 376, 75,
             25},
            {kLogfileCheck, WC_BUTTONW, L"Prüfen", WS_TABSTOP | BS_PUSHBUTTON, 416, 376, 75, 25},
            {IDCANCEL, WC_BUTTONW, L"Schließen", WS_TABSTOP | BS_DEFPUSHBUTTON, 496, 376, 75, 25},
        },
        {}};
}

class LogfileDialog : public Dialog {
public:
    LogfileDialog(std::unique_ptr<LogRows> rows, LogViewerLedger ledger)
        : Dialog(Spec()),
          table_(rows.get()),
          rows_source_(std::move(rows)),
          ledger_(std::move(ledger)) {
        for (const std::string& caption : table_->Captions()) captions_.push_back(Wide(caption));
    }

private:
    HWND List() const { return Item(kLogfileList); }

    BOOL OnInit() override {
        HWND list = List();
        ListView_SetExtendedListViewStyle(
            list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
        for (int c = 0; c < ColumnCount(); ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            column.pszText = const_cast<wchar_t*>(captions_[c].c_str());
            column.cx = 100;
            column.iSubItem = c;
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                         reinterpret_cast<LPARAM>(&column));
        }
        ListView_SetItemCountEx(list, static_cast<int>(table_->RowCount()), LVSICF_NOINVALIDATEALL);
        SetWindowSubclass(list, ListProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
        SetWindowSubclass(ListView_GetHeader(list), HeaderProcedure, 0,
                          reinterpret_cast<DWORD_PTR>(this));
        for (int id : {kLogfileFirst, kLogfilePrior, kLogfileNext, kLogfileLast})
            AddToolTip(id, WindowText(Item(id)).c_str());
        if (table_->RowCount() > 0) MoveTo(0);
        EnableWindow(Item(kLogfileVoid), ledger_.void_number && table_->RowCount() > 0);
        EnableWindow(Item(kLogfileCheck), static_cast<bool>(ledger_.check_summary));
        SetFocus(list);
        return FALSE;
    }

    void OnLayout() override {
        HWND list = List();
        // A list view's rows are as high as its small images and some padding, which
        // differs between versions: measured, and the image made up for it.
        SetRowImageHeight(Scale(kRowHeight));
        RECT row;
        if (table_->RowCount() > 0 && ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS) &&
            row.bottom - row.top != Scale(kRowHeight))
            SetRowImageHeight(2 * Scale(kRowHeight) - (row.bottom - row.top));
        // Each column as wide as its caption or its widest cell.
        const int margin = Scale(14);
        for (int c = 0; c < ColumnCount(); ++c) {
            int width = ListView_GetStringWidth(list, captions_[c].c_str()) + margin + Scale(12);
            if (table_->RowCount() > 0) {
                std::wstring widest = Wide(table_->WidestCell(c));
                int cell = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                         reinterpret_cast<LPARAM>(widest.c_str())));
                width = std::max(width, cell + margin);
            }
            ListView_SetColumnWidth(list, c, width);
        }
    }

    void SetRowImageHeight(int height) {
        win32::ImageList list(ImageList_Create(1, std::max(1, height), ILC_COLOR32, 1, 0));
        ListView_SetImageList(List(), list.Get(), LVSIL_SMALL);
        rows_ = std::move(list);  // the old list goes once the view holds the new one
    }

    int Current() const { return ListView_GetNextItem(List(), -1, LVNI_FOCUSED); }

    void MoveTo(int position) {
        int count = static_cast<int>(table_->RowCount());
        if (count == 0) return;
        position = std::max(0, std::min(position, count - 1));
        HWND list = List();
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list, position, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetSelectionMark(list, position);
        ListView_EnsureVisible(list, position, FALSE);
    }

    void MoveBy(int rows) {
        int current = Current();
        MoveTo(current < 0 ? 0 : current + rows);
    }

    void OnCommand(int id, int code, HWND) override {
        if (code != BN_CLICKED) return;
        // The navigator does not keep the focus: typing still searches the list.
        if (id >= kLogfileFirst && id <= kLogfileLast) SetFocus(List());
        switch (id) {
            case kLogfileFirst: MoveTo(0); break;
            case kLogfilePrior: MoveBy(-1); break;
            case kLogfileNext: MoveBy(1); break;
            case kLogfileLast: MoveTo(static_cast<int>(table_->RowCount()) - 1); break;
            case kLogfileVoid: VoidCurrent(); break;
            case kLogfileCheck: Check(); break;
            case IDOK:  // Enter and Esc close: "Schließen" is default and cancel button
            case IDCANCEL: End(IDOK); break;
            default: break;
        }
    }

    // The selected number, voided with the reason its dialog asks for; the rows then show it.
    // A number that carries an e-invoice is cancelled by a credit note instead, whose number
    // the rows then show as their last.
    void VoidCurrent() {
        int current = Current();
        if (current < 0 || !ledger_.void_number) return;
        std::string number = table_->Cell(static_cast<size_t>(current), kColumnNumber);
        if (CarriesEInvoice(number)) {
            if (ShowCreditNoteDialog(
                    hwnd(), number, CreditNoteRangesOf(ledger_.ranges()), DocumentsFolder(),
                    [&](const std::string& range, const std::string& reason,
                        const std::string& folder) {
                        return ledger_.cancel_einvoice(number, range, reason, folder);
                    }))
                ReadRowsAgain();
        } else {
            bool voided = ShowVoidDialog(hwnd(), number, [&](const std::string& reason) {
                ledger_.void_number(number, reason);
            });
            if (voided && ledger_.voided) table_->SetVoided(ledger_.voided());
        }
        OnLayout();
        InvalidateRect(List(), nullptr, FALSE);
        SetFocus(List());
    }

    // Whether the credit note is offered: a number that cannot be looked up is offered the
    // void, whose refusal then says what to do.
    bool CarriesEInvoice(const std::string& number) {
        if (!ledger_.carries_einvoice || !ledger_.cancel_einvoice || !ledger_.ranges) return false;
        try {
            return ledger_.carries_einvoice(number);
        } catch (const Error&) {
            return false;
        }
    }

    static std::string DocumentsFolder() { return GetSpecialFolderPath(CSIDL_PERSONAL); }

    // The log as it is now, in file order, the last row selected.
    void ReadRowsAgain() {
        std::unique_ptr<LogRows> rows = OpenNumberSource()->OpenLog();
        if (!rows) return;
        rows_source_ = std::move(rows);
        table_ = rows_source_.get();
        if (ledger_.voided) table_->SetVoided(ledger_.voided());
        HWND header = ListView_GetHeader(List());
        for (int c = 0; c < ColumnCount(); ++c) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            Header_GetItem(header, c, &item);
            item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
            Header_SetItem(header, c, &item);
        }
        ListView_SetItemCountEx(List(), static_cast<int>(table_->RowCount()),
                                LVSICF_NOINVALIDATEALL);
        MoveTo(static_cast<int>(table_->RowCount()) - 1);
    }

    void Check() {
        HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        std::optional<std::string> summary = CheckSummaryOrRefusal(ledger_);
        SetCursor(old);
        if (summary) ShowCheckDialog(hwnd(), *summary);
        SetFocus(List());
    }

    void Sort(int column) {
        if (!table_->Sortable(column)) return;
        bool ascending = !(table_->sort_column() == column && table_->ascending());
        int current = Current();
        HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        size_t position =
            table_->SortBy(column, ascending, current >= 0 ? static_cast<size_t>(current) : 0);
        SetCursor(old);
        ListView_SetItemCountEx(List(), static_cast<int>(table_->RowCount()),
                                LVSICF_NOINVALIDATEALL);
        HWND header = ListView_GetHeader(List());
        for (int c = 0; c < ColumnCount(); ++c) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            Header_GetItem(header, c, &item);
            item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
            if (c == column) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
            Header_SetItem(header, c, &item);
        }
        InvalidateRect(List(), nullptr, FALSE);
        if (current >= 0) MoveTo(static_cast<int>(position));
    }

    bool OnNotify(NMHDR* header, LRESULT& result) override {
        if (header->idFrom != kLogfileList) return false;
        switch (header->code) {
            case LVN_GETDISPINFOW: {
                LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
                if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
                    std::wstring text =
                        Wide(table_->Cell(static_cast<size_t>(item.iItem), item.iSubItem));
                    lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
                }
                return true;
            }
            case LVN_ODFINDITEMW: {
                // Type-ahead, in the column the rows are sorted by.
                auto find = reinterpret_cast<NMLVFINDITEMW*>(header);
                result = -1;
                if ((find->lvfi.flags & LVFI_STRING) && find->lvfi.psz) {
                    int column = table_->sort_column() < 0 ? 0 : table_->sort_column();
                    std::string prefix = Narrow(find->lvfi.psz);
                    auto start = static_cast<size_t>(std::max(find->iStart, 0));
                    if (auto found = table_->FindPrefix(column, prefix, start))
                        result = static_cast<LRESULT>(*found);
                }
                return true;
            }
            case LVN_COLUMNCLICK:
                Sort(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
                return true;
            case NM_CUSTOMDRAW: {
                auto draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
                if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
                    result = CDRF_NOTIFYITEMDRAW;
                } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                    draw->clrTextBk = GetSysColor(
                        draw->nmcd.dwItemSpec % 2 == 0 ? COLOR_BTNHIGHLIGHT : COLOR_INFOBK);
                    // Voided numbers stay in the list, greyed.
                    draw->clrText =
                        GetSysColor(table_->IsVoided(draw->nmcd.dwItemSpec) ? COLOR_GRAYTEXT
                                                                            : COLOR_WINDOWTEXT);
                    result = CDRF_NEWFONT;
                } else {
                    result = CDRF_DODEFAULT;
                }
                return true;
            }
            default: return false;
        }
    }

    // The wheel moves the current record, a row per notch, wherever it turns in the window.
    bool Wheel(WPARAM wparam) {
        wheel_ += GET_WHEEL_DELTA_WPARAM(wparam);
        while (wheel_ >= WHEEL_DELTA) {
            MoveBy(-1);
            wheel_ -= WHEEL_DELTA;
        }
        while (wheel_ <= -WHEEL_DELTA) {
            MoveBy(1);
            wheel_ += WHEEL_DELTA;
        }
        return true;
    }

    bool OnMessage(UINT message, WPARAM wparam, LPARAM lparam, INT_PTR& result) override {
        if (message == WM_MOUSEWHEEL) {
            result = Wheel(wparam);
            return true;
        }
        if (message == WM_DRAWITEM) {
            DrawNavigatorButton(*reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
            result = TRUE;
            return true;
        }
        return false;
    }

    static LRESULT CALLBACK ListProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR, DWORD_PTR data) {
        if (message == WM_MOUSEWHEEL)
            return reinterpret_cast<LogfileDialog*>(data)->Wheel(wparam) ? 0 : 1;
        if (message == WM_NCDESTROY) RemoveWindowSubclass(window, ListProcedure, 0);
        return DefSubclassProc(window, message, wparam, lparam);
    }

    // The header is as high as a row.
    static LRESULT CALLBACK HeaderProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                            UINT_PTR, DWORD_PTR data) {
        if (message == HDM_LAYOUT) {
            LRESULT result = DefSubclassProc(window, message, wparam, lparam);
            auto layout = reinterpret_cast<HDLAYOUT*>(lparam);
            int height = reinterpret_cast<LogfileDialog*>(data)->Scale(kRowHeight);
            layout->pwpos->cy = height;
            layout->prc->top = layout->pwpos->y + height;
            return result;
        }
        if (message == WM_NCDESTROY) RemoveWindowSubclass(window, HeaderProcedure, 0);
        return DefSubclassProc(window, message, wparam, lparam);
    }

    // Flat, picture-only buttons: a triangle, with a bar for first and last.
    void DrawNavigatorButton(const DRAWITEMSTRUCT& d) {
        HDC dc = d.hDC;
        RECT r = d.rcItem;
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (d.itemState & ODS_SELECTED)
            DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        else
            DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        if (d.itemState & ODS_FOCUS) {
            RECT f = r;
            InflateRect(&f, -Scale(3), -Scale(3));
            DrawFocusRect(dc, &f);
        }
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const int h = Scale(4), w = Scale(4), bar = std::max(1, Scale(2));
        const bool left = d.CtlID == kLogfileFirst || d.CtlID == kLogfilePrior;
        const bool bar_side = d.CtlID == kLogfileFirst || d.CtlID == kLogfileLast;
        const int shift = d.itemState & ODS_SELECTED ? 1 : 0;
        int tip = cx + (left ? -w / 2 : w / 2) + shift, base = cx + (left ? w / 2 : -w / 2) + shift;
        if (bar_side) {
            tip += left ? bar : -bar;
            base += left ? bar : -bar;
        }
        POINT triangle[3] = {{tip, cy + shift}, {base, cy - h + shift}, {base, cy + h + shift}};
        HBRUSH brush = GetSysColorBrush(COLOR_BTNTEXT);
        win32::SelectedObject brush_selected(dc, brush);
        win32::SelectedObject pen_selected(dc, GetStockObject(NULL_PEN));
        Polygon(dc, triangle, 3);
        if (bar_side) {
            int x = left ? tip - bar - bar : tip + bar;
            RECT b{x, cy - h + shift, x + bar, cy + h + 1 + shift};
            FillRect(dc, &b, brush);
        }
    }

    int ColumnCount() const { return static_cast<int>(captions_.size()); }

    LogRows* table_;  // rows_source_, read again after a credit note added a row
    std::unique_ptr<LogRows> rows_source_;
    LogViewerLedger ledger_;
    std::vector<std::wstring> captions_;
    win32::ImageList rows_;
    int wheel_ = 0;
};

}  // namespace

void ShowLogfileDialog(HWND owner, const std::string& application) {
    std::unique_ptr<LogRows> rows = OpenNumberSource()->OpenLog();
    if (!rows) {
        ShowErrorMessage(owner, L"Es ist kein Logfile vorhanden.");
        return;
    }
    LogfileDialog dialog(std::move(rows), OpenLogViewerLedger(application));
    dialog.ShowModal(owner);
}

}  // namespace vexo::forms
