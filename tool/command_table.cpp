#include "command_table.h"

#include "einvoice_commands.h"
#include "number_commands.h"
#include "number_format.h"
#include "range_commands.h"
#include "receive_commands.h"
#include "team_commands.h"

namespace vexo::tool {
namespace {

// --- Operands and options, shared where commands take the same

constexpr Option kRangeOption[] = {OwnUsageLine({"--range", "NAME"})};
constexpr Operand kCount[] = {{"N", "die Anzahl", OperandKind::Count, true}};
constexpr Option kCheckOptions[] = {
    {"--csv", nullptr},
    {"--rebuild", nullptr},
    {"--range", "NAME"},
};
constexpr Operand kNumber[] = {{"NUMMER", "die Nummer"}};
constexpr Option kVoidOptions[] = {Required({"--reason", "TEXT"})};
constexpr Operand kFolder[] = {{"ORDNER", "der Ordner"}};
constexpr Option kExportOptions[] = {
    {"--from", "DATUM", nullptr, CheckDate},
    {"--to", "DATUM", nullptr, CheckDate},
    {"--range", "NAME"},
};

// Whether `help` begins with `codes`, ", " between them (a line break may follow a comma).
template <size_t N>
constexpr bool ListsCodes(const char* help, const char* const (&codes)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) {
            if (*help++ != ',') return false;
            if (*help != ' ' && *help != '\n') return false;
            ++help;
        }
        for (const char* c = codes[i]; *c; ++c)
            if (*help++ != *c) return false;
    }
    return true;
}

constexpr char kDatePartHelp[] =
    "none, JJJJ, JJ, JJJJ/MM, JJ/MM, MM/JJJJ, MM/JJ, J, J/M, J/MM,\nM/J, MM/J";
constexpr char kSeparatorHelp[] = "none, space, -, /, . (steht nur im Datumsteil)";
static_assert(ListsCodes(kDatePartHelp, kPrefixKindCodes));
static_assert(ListsCodes(kSeparatorHelp, kSeparatorKindCodes));

constexpr Operand kRangeName[] = {{"NAME", "der Name des Bereichs"}};
constexpr Option kRangeOptions[] = {
    {"--text-before", "TEXT", "Text vor der Nummer"},
    {"--date-part", "TEIL", kDatePartHelp, CheckDatePart},
    {"--separator", "ZEICHEN", kSeparatorHelp, CheckSeparator},
    {"--text-after", "TEXT", "Text nach dem Datumsteil"},
    {"--digits", "N", "Stellen des Zählers, 1 bis 8", CheckDigits},
    {"--counter-first", nullptr, "Zähler vor dem Text (--text-first: Text vorn)"},
    {"--text-first", nullptr, ""},
    {"--start", "N", "erster Zähler jedes Zeitraums (Vorgabe 1)", CheckCounter},
    {"--restart", "REGEL", "never, yearly, monthly", CheckRestart},
    {"--counter", "N", "nächster Zähler", CheckCounter},
    {"--inactive", nullptr, "Bereich deaktivieren (--active: wieder aktivieren)"},
    {"--active", nullptr, ""},
};

constexpr Operand kInvoiceFile[] = {{"DATEI.json", "die Datei (DATEI.json)"}};
constexpr Option kProfileOption = {
    "--profil", "PROFIL", "xrechnung (Vorgabe), zugferd, xrechnung-erweiterung\noder xrechnung-cvd",
    CheckProfile};
constexpr Option kSyntaxOption = {"--syntax", "SYNTAX", "cii (Vorgabe) oder ubl (nur XRechnung)",
                                  CheckSyntax};
constexpr Option kFolderOption = {
    "--ordner", "ORDNER", "schreibt <Nummer>.xml nach ORDNER (Vorgabe: der aktuelle Ordner)"};
constexpr Option kPdfOption = {
    "--pdf", "EINGABE.pdf",
    "bettet die XML in die PDF/A-Datei EINGABE.pdf ein und schreibt\n<Nummer>.pdf daneben "
    "(ZUGFeRD/Factur-X, PDF/A-3); eine Datei, die\nkein PDF/A ist, wird abgelehnt, bevor eine "
    "Nummer vergeben wird"};
constexpr Option kWriteOptions[] = {
    {"--range", "NAME", "zieht die Nummer aus dem Nummernbereich NAME (Vorgabe \"Standard\")"},
    {"--nummer", "NUMMER", "nimmt die schon vergebene NUMMER statt einer neuen"},
    kProfileOption,
    kSyntaxOption,
    kFolderOption,
    kPdfOption,
};
constexpr Option kCheckInvoiceOptions[] = {kProfileOption, kSyntaxOption};
constexpr Option kReplaceOptions[] = {
    Required({"--nummer", "NUMMER"}),
    Required({"--grund", "TEXT"}),
    kProfileOption,
    kSyntaxOption,
    kFolderOption,
    kPdfOption,
};
constexpr Option kCancelOptions[] = {
    {"--range", "NAME",
     "zieht die Nummer der Gutschrift aus dem Nummernbereich NAME\n(Vorgabe \"Standard\")"},
    {"--grund", "TEXT", "warum storniert wird; steht in der Gutschrift und im Journal"},
    {"--ordner", "ORDNER",
     "schreibt <Nummer>.xml der Gutschrift nach ORDNER (Vorgabe: der\n"
     "aktuelle Ordner)"},
};
constexpr Operand kHybridFile[] = {{"DATEI.pdf", "die PDF-Datei (DATEI.pdf)"}};
constexpr Option kSellerOptions[] = {
    {"--set", "BT-ID=WERT", "setzt eine Angabe (mehrmals möglich); ein leerer WERT löscht sie"},
};

constexpr Operand kIncomingFile[] = {
    {"DATEI", "die Datei (XML oder PDF)", OperandKind::Text, true}};
constexpr Option kIncomingOptions[] = {
    {"--pruefen", nullptr, "prüft nur: archiviert nichts und legt keinen Datenordner an"},
    {"--json", "AUSGABE.json", "schreibt die Rechnung als AUSGABE.json (wie DATEI.json)"},
    {"--html", "AUSGABE.html",
     "schreibt die Rechnung als druckbare Seite AUSGABE.html (ohne Skript,\nohne Verweis nach "
     "außen)"},
    {"--liste", nullptr,
     "zeigt die archivierten Eingänge: archiviert am, Absender, Nummer,\nDatum, Betrag, Ergebnis"},
    {"--csv", nullptr, "die Liste als Tabelle für Excel"},
    {"--von", "DATUM", "die Liste ab DATUM (Tag der Archivierung)", CheckDate},
    {"--bis", "DATUM", "die Liste bis DATUM", CheckDate},
};

constexpr Operand kConnectOperands[] = {
    {"VERBINDUNG", "die Verbindung"},
    {"NUMMERNKREIS", "der Name des Nummernkreises", OperandKind::Text, true},
};
constexpr Option kInitOptions[] = {
    NonEmpty({"--range", "NAME"}),
    NonEmpty({"--connection", "VERBINDUNG"}),
};
constexpr Option kForce[] = {{"--force", nullptr}};
constexpr Operand kDialect[] = {
    {"postgresql|sqlserver", "die Datenbank", OperandKind::Choice, true}};

// --- The commands

constexpr Command kCommandTable[] = {
    {"",
     "next",
     {},
     kRangeOption,
     "zeigt die nächste Rechnungsnummer, ohne etwas zu ändern",
     "Zeigt die nächste Rechnungsnummer (im Team-Betrieb die des Nummernkreises), ohne etwas\n"
     "zu ändern; mit --range die des Nummernbereichs NAME (Vorgabe \"Standard\").\n",
     DataUse::Reads,
     nullptr,
     Next},
    {"", "draw", kCount, kRangeOption,
     "vergibt N Nummern (Vorgabe 1) und gibt jede auf einer Zeile aus",
     "Vergibt N Nummern (1 bis 1000000, Vorgabe 1), jede auf einer Zeile, und schreibt jede\n"
     "mit der Anwendung \"Makro\" ins Logfile; mit --range aus dem Nummernbereich NAME\n"
     "(Vorgabe \"Standard\").\n",
     DataUse::Writes, nullptr, Draw},
    {"",
     "ranges",
     {},
     {},
     "zeigt die Nummernbereiche: Name, nächste Nummer, Neubeginn, aktiv",
     "Zeigt die Nummernbereiche als Tabelle: Name, nächste Nummer, Neubeginn, aktiv.\n",
     DataUse::Reads,
     nullptr,
     ListRanges},
    {"range", "add", kRangeName, kRangeOptions, nullptr, nullptr, DataUse::Writes, nullptr,
     AddRange},
    {"range", "set", kRangeName, kRangeOptions, nullptr, nullptr, DataUse::Writes, nullptr,
     SetRange},
    {"",
     "log",
     {},
     {},
     "zeigt das Logfile als Tabelle",
     "Zeigt das Logfile (im Team-Betrieb das Team-Log) als Tabelle.\n",
     DataUse::Reads,
     kNoLogYet,
     Log},
    {"",
     "check",
     {},
     kCheckOptions,
     "prüft das Journal: Kette, doppelte Nummern, Lücken, Logfile",
     "Prüft das ganze Journal: Kette, doppelte Nummern, Lücken und ihre Erklärung, Zeilen von\n"
     "vexolog.csv, die vom Journal abweichen, aller Nummernbereiche. --csv gibt den Bericht\n"
     "als Tabelle aus, --rebuild legt ein fehlendes Journal aus vexolog.csv an, --range NAME\n"
     "berichtet nur über den Nummernbereich NAME. Status 0 nur bei unversehrter Kette ohne\n"
     "doppelte Nummer.\n",
     DataUse::Reads,
     "Es wurde noch keine Nummer vergeben; es gibt kein Journal ({journal}).",
     Check},
    {"", "void", kNumber, kVoidOptions, "storniert eine vergebene Nummer mit Grund",
     "Storniert eine vergebene Nummer mit Grund; sie bleibt im Journal und wird nie wieder\n"
     "vergeben.\n",
     DataUse::Writes, nullptr, Void},
    {"", "export", kFolder, kExportOptions, "schreibt das Journal für die Betriebsprüfung",
     "Schreibt das Journal für die Betriebsprüfung nach ORDNER: CSV, index.xml und den\n"
     "Prüfbericht, aller Nummernbereiche oder mit --range nur des Bereichs NAME. DATUM als\n"
     "TT.MM.JJJJ oder JJJJ-MM-TT.\n",
     DataUse::Reads,
     "Es wurde noch keine Nummer vergeben; es gibt kein Journal ({journal}) und nichts zu "
     "exportieren.",
     Export},
    {"erechnung", "", kInvoiceFile, kWriteOptions,
     "schreibt eine E-Rechnung unter der nächsten Nummer",
     "Schreibt eine E-Rechnung (EN 16931) aus DATEI.json: prüft sie zuerst, vergibt dann die\n"
     "nächste Nummer des Nummernbereichs NAME (Vorgabe \"Standard\") oder nimmt die schon\n"
     "vergebene NUMMER, schreibt <Nummer>.xml nach ORDNER (Vorgabe: der aktuelle Ordner),\n"
     "legt sie ins Archiv, verbucht ihre Prüfsumme im Journal und gibt den Pfad aus. Die\n"
     "Angaben des Rechnungsstellers kommen aus \"vexo rechnungssteller\"; DATEI.json geht\n"
     "ihnen vor. Status 0 erledigt, 1 abgelehnt (nichts vergeben und nichts geschrieben,\n"
     "außer die Meldung sagt es), 2 falscher Aufruf.\n",
     DataUse::Writes, nullptr, WriteEInvoice},
    {"erechnung", "--pruefen", kInvoiceFile, kCheckInvoiceOptions,
     "rechnet und prüft nur; vergibt und schreibt nichts",
     "Rechnet und prüft DATEI.json wie \"vexo erechnung DATEI.json\", über die Angaben des\n"
     "Rechnungsstellers: gibt die Summen und die Steueraufstellung aus (Status 0) oder jedes\n"
     "Problem (Status 1). Vergibt und schreibt nichts, auch keinen Datenordner.\n",
     DataUse::Reads, nullptr, CheckEInvoice},
    {"erechnung", "--ersetzen", kInvoiceFile, kReplaceOptions,
     "ersetzt die E-Rechnung von NUMMER durch eine geänderte",
     "Ersetzt die E-Rechnung der vergebenen NUMMER durch die aus DATEI.json, mit dem Grund\n"
     "TEXT im Journal; beide Fassungen bleiben im Archiv. Eine versandte Rechnung hebt\n"
     "besser eine Gutschrift auf (vexo erechnung --storno). Status 0 erledigt, 1 abgelehnt\n"
     "(nichts geschrieben), 2 falscher Aufruf.\n",
     DataUse::Writes, nullptr, ReplaceEInvoice},
    {"erechnung", "--storno", kNumber, kCancelOptions,
     "hebt die E-Rechnung NUMMER durch eine Gutschrift auf",
     "Hebt die E-Rechnung der Nummer NUMMER durch eine Gutschrift (381) mit denselben\n"
     "Positionen und Summen auf: ihre archivierte Eingabe mit NUMMER als vorausgegangener\n"
     "Rechnung (BT-25, BT-26), im Profil und in der Syntax der archivierten Rechnung, unter\n"
     "einer neuen Nummer aus dem Nummernbereich NAME; gibt den Pfad aus. Status 0 erledigt,\n"
     "1 abgelehnt (nichts vergeben und nichts geschrieben), 2 falscher Aufruf.\n",
     DataUse::Writes, nullptr, CancelEInvoice},
    {"erechnung",
     "--auslesen",
     kHybridFile,
     {},
     "gibt die in DATEI.pdf eingebettete Rechnungs-XML aus",
     "Gibt die Rechnungs-XML, die die hybride PDF-Datei DATEI.pdf (ZUGFeRD/Factur-X,\n"
     "XRechnung) trägt, Byte für Byte aus. Liest nur DATEI.pdf; Status 0 erledigt, 1 keine\n"
     "eingebettete Rechnung, 2 falscher Aufruf.\n",
     DataUse::None,
     nullptr,
     ExtractEInvoice},
    {"", "eingang", kIncomingFile, kIncomingOptions,
     "prüft, zeigt und archiviert eine empfangene E-Rechnung",
     "Öffnet eine empfangene E-Rechnung (XML in CII oder UBL, oder eine hybride PDF-Datei mit\n"
     "ihrer XML), zeigt Verkäufer, Erwerber, Nummer, Positionen, Umsatzsteuer, Summen und\n"
     "Zahlung, dann jeden Befund auf einer Zeile (Fehler, Warnung, Hinweis mit der Kennung der\n"
     "Regel) und zuletzt \"Ergebnis: ...\". Ohne --pruefen wird die Datei, wie sie kam, im\n"
     "Ordner Eingang archiviert und im Journal verbucht, auch mit Fehlern; dieselbe Datei\n"
     "noch einmal wird nicht wieder archiviert. DATUM als TT.MM.JJJJ oder JJJJ-MM-TT.\n"
     "Status 0 ohne Fehler, 1 bei einem Fehler (auch dann archiviert) oder einer Datei, die\n"
     "nicht lesbar ist (nichts archiviert), 2 falscher Aufruf.\n",
     DataUse::None, nullptr, Receive},
    {"",
     "rechnungssteller",
     {},
     kSellerOptions,
     "zeigt oder setzt die Angaben des Rechnungsstellers für E-Rechnungen",
     "Zeigt die Angaben des Rechnungsstellers für E-Rechnungen (BG-4, BG-6, BG-16, BT-20)\n"
     "oder setzt sie, nach Geschäftsbegriff benannt (BT-27=Muster GmbH); ein leerer WERT löscht\n"
     "die Angabe. Sie stehen in vexo.ini unter [Rechnungssteller], im Team-Betrieb in der\n"
     "Team-Datenbank für jeden PC. Ein ungültiger Wert wird abgelehnt, und nichts ändert sich.\n",
     DataUse::Writes,
     nullptr,
     Seller},
    {"team",
     "connect",
     kConnectOperands,
     {},
     "testet die ODBC-Verbindung und trägt sie mit dem\n"
     "Nummernkreis (Vorgabe \"Standard\") in vexo.ini ein;\n"
     "den Nummernkreis muss es schon geben",
     nullptr,
     DataUse::Writes,
     nullptr,
     TeamConnect},
    {"team",
     "test",
     {},
     {},
     "testet die eingetragene Verbindung",
     nullptr,
     DataUse::Reads,
     nullptr,
     TeamTest},
    {"team",
     "init",
     {},
     kInitOptions,
     "legt Tabellen und Nummernkreis an; Format und Zähler\n"
     "kommen aus vexo.ini, ein bestehender Zähler wird nur\n"
     "erhöht. Mit --connection wird die Verbindung danach\n"
     "eingetragen",
     nullptr,
     DataUse::Writes,
     nullptr,
     TeamInit},
    {"team",
     "migrate",
     {},
     {},
     "übernimmt das Journal dieses PCs in den Nummernkreis;\n"
     "keine seiner Nummern wird dort noch einmal vergeben",
     nullptr,
     DataUse::Writes,
     nullptr,
     TeamMigrate},
    {"team",
     "off",
     {},
     kForce,
     "schaltet den Team-Betrieb an diesem PC aus (nur mit\n"
     "--force) und setzt den eigenen Zähler über die\n"
     "höchste Nummer des Nummernkreises",
     nullptr,
     DataUse::Writes,
     nullptr,
     TeamOff},
    {"team",
     "sql",
     kDialect,
     {},
     "zeigt die Tabellen und Rechte zum Einrichten",
     nullptr,
     DataUse::None,
     nullptr,
     TeamSql},
};

// The team's commands were worded so before the table; scripts may read them.
constexpr Wording kTeamWording = {"Unbekannte Angabe \"{word}\" nach \"{command}\".",
                                  "Nach {option} fehlt der Wert.", ""};
// A refused range option leaves vexo.ini as it was, and says so like every refusal of a range.
constexpr Wording kRangeWording = {"Zu viele Angaben nach \"{command}\": \"{word}\".",
                                   "Die Option {option} braucht einen Wert.",
                                   " Es wurde nichts geändert."};

constexpr Group kGroupTable[] = {
    {"range", "legt einen Nummernbereich an oder ändert ihn (vexo range --help)",
     "Legt den Nummernbereich NAME an oder ändert ihn.", true, 0, &kRangeWording},
    {"team", "richtet den Team-Betrieb ein (vexo team --help)", nullptr, false, 35, &kTeamWording},
    {"erechnung",
     "schreibt, prüft, ersetzt und storniert E-Rechnungen und liest\nsie aus (vexo erechnung "
     "--help)",
     nullptr, false, 12, nullptr, true},
};

constexpr Option kGlobalOptionTable[] = {
    {"--app-data", "ORDNER",
     "ORDNER statt des Anwendungsdatenordners des Benutzers;\n"
     "Vexos Dateien liegen dann in ORDNER/Ostrak/Vexo"},
    {"--utf8", nullptr, "umgeleitete Ausgabe in UTF-8 statt in der Codepage der Konsole"},
    {"--version", nullptr, "zeigt die Version"},
    {"--help", nullptr, "zeigt diese Hilfe; vexo BEFEHL --help zeigt die des Befehls"},
};

}  // namespace

const Span<Command> kCommands = kCommandTable;
const Span<Group> kGroups = kGroupTable;
const Span<Option> kGlobalOptions = kGlobalOptionTable;

}  // namespace vexo::tool
