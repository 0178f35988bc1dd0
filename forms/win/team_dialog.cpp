// "Team-Verbindung": this PC's connection to the team database and its range, tested before
// they are stored in section "Team" of vexo.ini (never with a password).
#include <windows.h>

#include <commctrl.h>

#include "../dialog_controls.h"
#include "../dialogs.h"
#include "../message_box.h"
#include "../team_connection.h"
#include "dialog.h"
#include "files.h"
#include "wide.h"

namespace vexo::forms {
namespace {

constexpr DWORD kLabel = SS_LEFT | SS_LEFTNOWORDWRAP;
constexpr DWORD kEdit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kText = SS_LEFT | SS_NOPREFIX;  // wraps

DialogSpec Spec() {
    return {L"Team-Verbindung",
            400,
            219,
            {
                {kTeamLabelConnection, WC_STATICW, L"ODBC-&Verbindung:", kLabel, 8, 11, 0, 0},
                {kTeamConnection, WC_EDITW, L"", kEdit, 112, 8, 280, 21},
                {kTeamLabelRange, WC_STATICW, L"&Nummernkreis:", kLabel, 8, 38, 0, 0},
                {kTeamRange, WC_EDITW, L"", kEdit, 112, 35, 150, 21},
                {kTeamHint, WC_STATICW,
                 L"Ohne Kennwort: Windows-Anmeldung (Trusted_Connection=yes), eine "
                 L"ODBC-Datenquelle (DSN=...) oder für PostgreSQL die Datei pgpass.conf. Leer "
                 L"gelassen schaltet die Verbindung den Team-Betrieb aus; dann gilt wieder der "
                 L"Zähler dieses PCs.",
                 kText, 8, 64, 384, 40},
                {kTeamTest, WC_BUTTONW, L"Verbindung &testen", WS_TABSTOP | BS_PUSHBUTTON, 8, 108,
                 110, 25},
                {kTeamResult, WC_STATICW, L"", kText, 8, 140, 384, 36},
                {IDOK, WC_BUTTONW, L"Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, 232, 188, 75, 25},
                {IDCANCEL, WC_BUTTONW, L"Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 317, 188, 75, 25},
            },
            {{8, 180, 384}}};
}

class TeamDialog : public Dialog {
public:
    TeamDialog() : Dialog(Spec()) {}

private:
    BOOL OnInit() override {
        TeamConnectionEntries e = LoadTeamConnectionEntries();
        SetWindowTextW(Item(kTeamConnection), Wide(e.connection).c_str());
        SetWindowTextW(Item(kTeamRange), Wide(e.range).c_str());
        SendMessageW(Item(kTeamRange), EM_LIMITTEXT, kRangeMaxLength, 0);
        by_policy_ = e.by_policy;
        if (by_policy_) {
            SendMessageW(Item(kTeamConnection), EM_SETREADONLY, TRUE, 0);
            SendMessageW(Item(kTeamRange), EM_SETREADONLY, TRUE, 0);
            SetWindowTextW(Item(kTeamHint),
                           L"Diese Team-Verbindung hat der Administrator per Richtlinie "
                           L"festgelegt; sie kann an diesem PC nicht geändert werden.");
        }
        return TRUE;
    }

    // As vexo.ini will hold it: in the ANSI code page.
    std::string Text(int id) const { return FromAnsi(ToAnsi(Narrow(WindowText(Item(id))))); }

    TeamConnectionEntries Entries() const { return {Text(kTeamConnection), Text(kTeamRange)}; }

    void OnCommand(int id, int code, HWND) override {
        if (code != BN_CLICKED) return;
        switch (id) {
            case kTeamTest: {
                SetWindowTextW(Item(kTeamResult), L"Verbindung wird getestet...");
                UpdateWindow(Item(kTeamResult));
                HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
                ConnectionTest test = TestTeamConnection(Entries());
                SetCursor(old);
                SetWindowTextW(Item(kTeamResult), Wide(test.text).c_str());
                break;
            }
            case IDOK: {
                if (by_policy_) {
                    End(IDCANCEL);
                    break;
                }
                if (LeavesTeamMode(Entries()) &&
                    AskQuestion(hwnd(), L"Vexo Team",
                                Wide(team::kLeaveWarning) +
                                    L"\r\n\r\nMöchten Sie den Team-Betrieb trotzdem ausschalten?",
                                {{IDOK, L"Team-Betrieb &ausschalten"}, {IDCANCEL, L"Abbrechen"}},
                                MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                    break;
                HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
                bool saved = SaveTeamConnectionEntries(Entries());
                SetCursor(old);
                if (saved) End(IDOK);
                break;
            }
            case IDCANCEL: End(IDCANCEL); break;
            default: break;
        }
    }

    bool by_policy_ = false;
};

}  // namespace

bool ShowTeamConnectionDialog(HWND owner) {
    TeamDialog dialog;
    return dialog.ShowModal(owner) == IDOK;
}

}  // namespace vexo::forms
