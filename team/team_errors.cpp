#include "team_errors.h"

#include <algorithm>
#include <cctype>

#include "connection.h"
#include "error.h"
#include "team_log.h"

namespace vexo::team {
namespace {

bool Mentions(const odbc::Failure& f, const char* fragment) {
    std::string needle = fragment;
    for (const auto& d : f.diagnostics()) {
        std::string m = d.message;
        std::transform(m.begin(), m.end(), m.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (m.find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// SQLSTATEs of ODBC, PostgreSQL (through psqlODBC) and SQL Server (native error numbers);
// psqlODBC reports most connection troubles as 08001 or HY000, so its texts decide those.
Trouble Classify(const odbc::Failure& f) {
    if (Mentions(f, "no password supplied") || Mentions(f, "password is required"))
        return Trouble::PasswordNeeded;
    if (f.Has("3D000") || f.Has("", 4060) ||
        (Mentions(f, "database \"") && Mentions(f, "does not exist")) ||
        Mentions(f, "cannot open database"))
        return Trouble::NoDatabase;
    if (f.Has("28000") || f.Has("28P01") || Mentions(f, "password authentication failed") ||
        Mentions(f, "no pg_hba.conf entry") || Mentions(f, "authentication failed") ||
        (Mentions(f, "role \"") && Mentions(f, "does not exist")) || Mentions(f, "login failed"))
        return Trouble::LoginRefused;
    if (f.Has("55P03") || f.Has("", 1222) || Mentions(f, "lock timeout")) return Trouble::LockWait;
    if (f.Has("42501") || f.Has("", 229) || f.Has("", 230) || Mentions(f, "permission denied"))
        return Trouble::NoRights;
    if (f.Has("42P01") || f.Has("42S02") || f.Has("", 208)) return Trouble::NotSetUp;
    if (f.Has("23505") || f.Has("", 2627) || f.Has("", 2601)) return Trouble::Duplicate;
    if (f.Has("HYT00") || f.Has("HYT01") || f.Has("57014") || Mentions(f, "timeout"))
        return Trouble::Timeout;
    if (f.Has("IM002") || f.Has("IM003") || Mentions(f, "can't open lib") ||
        Mentions(f, "data source name not found"))
        return Trouble::NoDriver;
    if (f.Has("08001") || Mentions(f, "could not connect") || Mentions(f, "connection refused") ||
        Mentions(f, "is the server running") || Mentions(f, "the database system is starting up") ||
        Mentions(f, "the database system is shutting down"))
        return Trouble::Unreachable;
    if (f.Has("08S01") || f.Has("08003") || f.Has("08006") || f.Has("57P01") || f.Has("57P02") ||
        f.Has("57P03") || Mentions(f, "connection") || Mentions(f, "server closed") ||
        Mentions(f, "savepoint failed") || Mentions(f, "could not send") ||
        Mentions(f, "could not receive"))
        return Trouble::ConnectionLost;
    return Trouble::Other;
}

std::string TroubleText(Trouble trouble, const std::string& range) {
    switch (trouble) {
        case Trouble::NoDriver:
            return "Der ODBC-Treiber oder die Datenquelle der Team-Verbindung ist auf diesem PC "
                   "nicht eingerichtet.";
        case Trouble::Unreachable:
            return "Der Team-Server ist nicht erreichbar. Prüfen Sie das Netzwerk und die "
                   "Verbindung im Abschnitt [Team] von vexo.ini.";
        case Trouble::LoginRefused:
            return "Der Team-Server hat die Anmeldung abgelehnt. Prüfen Sie Benutzer und "
                   "Kennwort der Verbindung.";
        case Trouble::PasswordNeeded:
            return "Der Team-Server verlangt ein Kennwort, die Verbindung nennt keines. Vexo "
                   "speichert keine Kennwörter: Verwenden Sie die Windows-Anmeldung "
                   "(Trusted_Connection=yes), eine ODBC-Datenquelle (DSN=...) mit gespeichertem "
                   "Kennwort oder für PostgreSQL die Datei pgpass.conf.";
        case Trouble::NoDatabase:
            return "Der Team-Server ist erreichbar, aber die Datenbank der Verbindung gibt es "
                   "dort nicht. Prüfen Sie den Datenbanknamen (Database=...) oder legen Sie "
                   "die Datenbank an.";
        case Trouble::ConnectionLost: return "Die Verbindung zum Team-Server ist abgebrochen.";
        case Trouble::Timeout:
            return "Der Team-Server hat nicht innerhalb von " + std::to_string(kTimeoutSeconds) +
                   " Sekunden geantwortet.";
        case Trouble::LockWait:
            return "Der Nummernkreis \"" + range +
                   "\" ist gerade an einem anderen Arbeitsplatz gesperrt. Bitte versuchen Sie "
                   "es gleich noch einmal.";
        case Trouble::NoRights:
            return "Der Datenbankbenutzer hat keine Berechtigung, den Nummernkreis \"" + range +
                   "\" zu ändern. Bitte wenden Sie sich an den Verwalter der Team-Datenbank.";
        case Trouble::NotSetUp:
            return "Die Team-Datenbank ist nicht eingerichtet. Richten Sie sie mit \"vexo team "
                   "init\" ein.";
        case Trouble::Duplicate:
            return "Die Nummer des Nummernkreises \"" + range +
                   "\" ist bereits im Team-Log vergeben; der Zähler wurde wohl von Hand "
                   "zurückgesetzt. Setzen Sie in den Einstellungen einen höheren Zählerstand.";
        case Trouble::Other: break;
    }
    return "Der Team-Server hat einen Fehler gemeldet.";
}

void ThrowInGerman(const odbc::Failure& f, const std::string& range, const std::string& doing) {
    std::string text = TroubleText(Classify(f), range);
    if (!doing.empty()) text += " " + doing;
    throw Error(text + "\r\n(" + f.ServerText() + ")");
}

std::string RangeMissingText(const std::string& range) {
    return "Den Nummernkreis \"" + range +
           "\" gibt es in der Team-Datenbank nicht. Legen Sie ihn mit \"vexo team init\" an.";
}

std::string RulesNeedUpgradeText(const std::string& range) {
    return "Die Team-Datenbank kennt noch keinen Neubeginn, ersten Zähler und keine "
           "deaktivierten Nummernkreise; der Nummernkreis \"" +
           range +
           "\" wurde nicht geändert. Der Eigentümer der Datenbank richtet sie mit \"vexo team "
           "init\" dafür ein.";
}

std::string AddRangeNoRightsText(const std::string& range, const odbc::Failure& failure) {
    return "Den Nummernkreis \"" + range +
           "\" darf nur der Eigentümer der Team-Datenbank anlegen, nicht die Rolle "
           "vexo_issuer der PCs. Führen Sie \"vexo range add " +
           range +
           "\" mit einer Team-Verbindung unter der Anmeldung des Eigentümers aus. Es wurde "
           "nichts geändert.\r\n(" +
           failure.ServerText() + ")";
}

std::string CounterAtMaximumText(const std::string& range) {
    return "Der Zähler des Nummernkreises \"" + range +
           "\" hat seinen Höchstwert 2147483647 erreicht; es kann keine weitere Nummer "
           "vergeben werden.";
}

std::string CounterRefusedText(const std::string& range, int64_t wanted, int64_t highest) {
    return "Der Zähler kann nicht auf " + std::to_string(wanted) +
           " gesetzt werden: im Nummernkreis \"" + range + "\" ist der Zähler " +
           std::to_string(highest) + " bereits vergeben. Geben Sie mindestens " +
           std::to_string(highest + 1) + " ein.";
}

std::string TakeOverConflictText(const std::string& range, const std::string& number,
                                 const std::string& when, const std::string& machine) {
    return "Die Nummer " + number + " aus dem Journal dieses PCs ist im Nummernkreis \"" + range +
           "\" bereits am " + when + " auf " + machine +
           " vergeben worden; sie wäre damit doppelt vergeben. Es wurde nichts übernommen. Wählen "
           "Sie einen anderen Nummernkreis oder klären Sie die doppelte Nummer mit \"vexo "
           "check\".";
}

std::string NumbersIssuedTwiceText(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& twice) {
    std::string list;
    for (const auto& [number, ranges] : twice) {
        std::string names;
        for (const std::string& r : ranges) names += (names.empty() ? "\"" : ", \"") + r + "\"";
        list += (list.empty() ? "" : "; ") + number + " (Nummernbereiche " + names + ")";
    }
    return "Die Team-Datenbank hält Nummern, die mehr als einmal vergeben wurden: " + list +
           ". Solange das so ist, kann \"vexo team init\" nicht sichern, dass jede Nummer über "
           "alle Nummernbereiche nur einmal vergeben wird. Es wurde nichts geändert. Einträge des "
           "Journals werden nie geändert: Klären Sie die Rechnungen mit diesen Nummern.";
}

std::string LogRowUnknownText(const std::string& number) {
    return "Die Nummer " + number + " steht im Team-Log, aber nicht im Journal.";
}

std::string LogRowDiffersText(const std::string& logged, const std::string& journaled) {
    return "Im Team-Log steht " + logged + ", im Journal unter demselben Zähler " + journaled + ".";
}

std::string UncertainCommitText(const std::string& range, const std::string& number,
                                const odbc::Failure& lost) {
    return TroubleText(Trouble::ConnectionLost, range) + " Ob die Nummer " + number +
           " noch vergeben wurde, ist ungewiss; wenn ja, steht sie im Team-Log mit dem Status \"" +
           kStatusIssued + "\". Eingefügt wurde nichts.\r\n(" + lost.ServerText() + ")";
}

std::string NotMarkedText(const std::string& number, const std::string& reason,
                          const std::exception& failure) {
    std::string server = failure.what();
    if (const auto* f = dynamic_cast<const odbc::Failure*>(&failure)) server = f->ServerText();
    return "Die Nummer " + number +
           " wurde vergeben, konnte aber nicht eingefügt werden: " + reason + "\r\nDer Vermerk \"" +
           kStatusNotPlaced + "\" im Team-Log konnte nicht gespeichert werden (" + server + ").";
}

std::string SellerTermsKeptText(bool by_policy) {
    return by_policy ? "Der Administrator hat die Team-Verbindung per Richtlinie festgelegt; die "
                       "Angaben gelten für jeden PC des Teams und werden zentral gepflegt "
                       "(vexo rechnungssteller --set)."
                     : "Im Team-Betrieb gelten diese Angaben für jeden PC des Teams; der "
                       "Administrator pflegt sie in der Team-Datenbank "
                       "(vexo rechnungssteller --set).";
}

}  // namespace vexo::team
