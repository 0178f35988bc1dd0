#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "credit_note_entry.h"
#include "void_entry.h"

// The modal dialogs of the add-in. Each is created for one showing over `owner` (may be
// null) and destroyed before the call returns. A failure the user must hear of (a settings
// file that cannot be written, a log that cannot be read) throws vexo::Error once the window
// is gone; nothing else escapes.
namespace vexo::forms {

// "Vexo Optionen": number format and next counter with a live preview; saves on "Ok". Locally
// "Bereiche »" shows the number ranges, whose selected one the fields edit. In team mode they
// are the team range's, in the database; "Team..." opens the team connection.
void ShowOptionsDialog(HWND owner);
// "Team-Verbindung": the ODBC connection and range of this PC, with "Verbindung testen";
// writes section "Team" of vexo.ini on "Ok". True when it was written.
bool ShowTeamConnectionDialog(HWND owner);
// "Rechnungssteller": the seller settings of e-invoices and the default profile; saves them on
// "Ok" after the invoice model's checks (a refusal is shown, the dialog stays open), read-only
// with the administrator's note in team mode. True when saved.
bool ShowSellerDialog(HWND owner);
// "Vexo Logile": the issue log as a table; "Es ist kein Logfile vorhanden." without a log.
// In team mode the team's log from the database, with the machine and status. "Stornieren..."
// voids the selected number (recorded as done in `application`), or for a number that carries
// an e-invoice offers the credit note that cancels it; "Prüfen" checks the journal.
void ShowLogfileDialog(HWND owner, const std::string& application = "Logfile");
// "Nummer stornieren": asks why `number` is voided; "Stornieren" runs `void_number` with the
// reason and closes once it succeeds, a refusal is shown and the dialog stays open. True when
// the number was voided.
bool ShowVoidDialog(HWND owner, const std::string& number, const VoidAction& void_number);
// "Gutschrift zur E-Rechnung": for a number that carries an e-invoice, the range the credit
// note draws from (`ranges`, the offered one selected), its reason and the folder it is written
// into (`folder` at first); "Gutschrift schreiben" runs `write`, tells the path and closes once
// it succeeds, a refusal is shown and the dialog stays open. True when it was written.
bool ShowCreditNoteDialog(HWND owner, const std::string& number, const CreditNoteRanges& ranges,
                          const std::string& folder, const CreditNoteAction& write);
// "E-Rechnung ersetzen": `question`, then the reason of the replacement, which "Ersetzen"
// accepts once it is not empty. nullopt when cancelled.
std::optional<std::string> ShowReplaceDialog(HWND owner, const std::string& question);
// Takes a name; false after its German message, and the name can then be changed.
using NameAction = std::function<bool(const std::string& name)>;
// "Neuer Bereich" / "Bereich umbenennen" (`caption`): asks for a range's name, `name` at first;
// "Ok" (also Enter) closes once `accept` takes it. True when it did.
bool ShowRangeNameDialog(HWND owner, const wchar_t* caption, const std::string& name,
                         const NameAction& accept);
// "Vexo Prüfung": the journal's check summary (UTF-8, lines ending in LF), read-only.
void ShowCheckDialog(HWND owner, const std::string& summary);
// "InfoPath Einstellungen": namespace and node path; saves on "Speichern".
void ShowInfoPathSettingsDialog(HWND owner);
// "Info": product, version, revision and the home-page link.
void ShowAboutDialog(HWND owner);

}  // namespace vexo::forms
