#pragma once

// Where an invoice's business terms stand in a Word or Excel document: each term the
// documents may give, with its German alias (a name Excel, Word and LibreOffice all accept:
// letters, digits, '_'). A cell, content control, form field or bookmark is named after the
// term with '_' for '-' ("BT_44") or after its alias ("Kunde_Name"); the lines' columns are
// headed by the term, the alias or the German name. The names, kinds and groups of the terms
// are the invoice model's (core/einvoice/terms.h).
#include <string>
#include <string_view>

namespace vexo::einvoice_document {

struct Term {
    const char* id;     // "BT-44"
    const char* alias;  // "Kunde_Name"
};

inline constexpr Term kTerms[] = {
    {"BT-1", "Rechnungsnummer"},
    {"BT-2", "Rechnungsdatum"},
    {"BT-3", "Rechnungsart"},
    {"BT-5", "Waehrung"},
    {"BT-9", "Faellig_am"},
    {"BT-10", "Leitweg_ID"},
    {"BT-13", "Bestellnummer"},
    {"BT-20", "Zahlungsbedingungen"},
    {"BT-22", "Bemerkung"},
    {"BT-25", "Vorherige_Rechnung"},
    {"BT-26", "Vorherige_Rechnung_Datum"},
    {"BT-27", "Verkaeufer_Name"},
    {"BT-31", "Verkaeufer_UStID"},
    {"BT-32", "Verkaeufer_Steuernummer"},
    {"BT-44", "Kunde_Name"},
    {"BT-46", "Kundennummer"},
    {"BT-48", "Kunde_UStID"},
    {"BT-49", "Kunde_EAdresse"},
    {"BT-50", "Kunde_Strasse"},
    {"BT-51", "Kunde_Adresszusatz"},
    {"BT-53", "Kunde_PLZ"},
    {"BT-52", "Kunde_Ort"},
    {"BT-55", "Kunde_Land"},
    {"BT-56", "Kunde_Kontakt"},
    {"BT-57", "Kunde_Telefon"},
    {"BT-58", "Kunde_EMail"},
    {"BT-72", "Lieferdatum"},
    {"BT-73", "Leistung_von"},
    {"BT-74", "Leistung_bis"},
    {"BT-81", "Zahlungsart"},
    {"BT-83", "Verwendungszweck"},
    {"BT-113", "Anzahlung"},
    {"BT-106", "Summe_Positionen"},
    {"BT-109", "Summe_Netto"},
    {"BT-110", "Summe_USt"},
    {"BT-112", "Summe_Brutto"},
    {"BT-115", "Zahlbetrag"},
    {"BT-126", "Pos"},
    {"BT-153", "Bezeichnung"},
    {"BT-154", "Beschreibung"},
    {"BT-129", "Menge"},
    {"BT-130", "Einheit"},
    {"BT-146", "Einzelpreis"},
    {"BT-149", "Basismenge"},
    {"BT-151", "USt_Kategorie"},
    {"BT-152", "USt_Satz"},
    {"BT-131", "Betrag"},
};

enum class ValueKind {
    Text,     // as it stands (names, codes, references)
    Decimal,  // amounts, quantities, rates: a decimal string as the cell shows it
    Date,     // YYYY-MM-DD
};

enum class Place {
    Document,  // once per invoice, at FILE.json's top level
    Note,      // BG-1: one entry of the array "BG-1"
    Line,      // a column of the lines (BG-25)
    Total,     // a total the document shows: reconciled with Vexo's, never trusted
    Number,    // BT-1: where the number goes, never read as input
};

// By the invoice model's table.
ValueKind KindOf(std::string_view id);
Place PlaceOf(std::string_view id);
std::string LabelOf(std::string_view id);  // "Name des Erwerbers"

// Names, tags and headers compared as people type them: case, blanks, '-', '_' and '.' aside.
std::string NameKey(std::string_view text);

// The line term a column header names: by term ("BT-146", "BT_146"), alias or label, compared
// as people type them (case, blanks, '-', '_' and '.' aside); nullptr for none.
const Term* LineTermOfHeader(std::string_view header);
// The term a workbook name or a tag stands for: "BT_35" (any term of the model), or an alias
// of kTerms ("Kunde_Name"); empty for none.
std::string TermOfName(std::string_view name);

// The name of the lines: a range (Excel), a table's bookmark or content control tag (Word).
inline constexpr char kLinesName[] = "BG_25";
inline constexpr char kLinesAlias[] = "Positionen";

// The receiving workbook's VAT breakdown (BG-23): a range of one row per rate (two or more rows
// in the template; rows are added where the invoice has more rates), its columns these terms in
// this order: taxable amount, category, rate, VAT.
inline constexpr char kVatBreakdownName[] = "BG_23";
inline constexpr const char* kVatBreakdownColumns[] = {"BT-116", "BT-118", "BT-119", "BT-117"};

// The seller's terms the templates print: letterhead and sender line, the contact in the
// information block, the footer's tax numbers and bank, the payment terms. The writing
// templates leave them empty; a document made from one gets them from the seller settings.
// Their names are DocumentName's (and the alias, where kTerms has one); the Word tag is the
// alias where there is one, else DocumentName's.
inline constexpr const char* kSellerBlockTerms[] = {
    "BT-27", "BT-35", "BT-38", "BT-37", "BT-41", "BT-42",
    "BT-43", "BT-32", "BT-31", "BT-84", "BT-86", "BT-20",
};

// The custom document property a template hands on to the documents made from it, and its
// values: "Rechnung" (an invoice to write: the seller block is filled when the document is
// made) or "Eingangsrechnung" (a received invoice: filled from the invoice).
inline constexpr char kTemplateProperty[] = "VexoVorlage";
inline constexpr char kWritingTemplate[] = "Rechnung";
inline constexpr char kReceivingTemplate[] = "Eingangsrechnung";

// Where the installer puts the templates: the folder "Vorlagen" beside Vexo.dll; and the
// receiving ones by host.
inline constexpr char kTemplatesFolderName[] = "Vorlagen";
inline constexpr char kReceivingWorkbookTemplate[] = "Vexo-Eingangsrechnung.xltx";
inline constexpr char kReceivingDocumentTemplate[] = "Vexo-Eingangsrechnung.dotx";

// The received invoice's check: Excel's sheet "Prüfung" holds the findings range (header row
// Schwere, Regel, Geschäftsbegriff, Text, then one finding a row) and the verdict cell; Word
// has the findings table in the bookmark and the verdict in the content control of these names.
inline constexpr char kFindingsName[] = "Pruefung_Befunde";
inline constexpr char kVerdictName[] = "Pruefung_Ergebnis";

// "BT-44" -> "BT_44": the name a document gives the term.
inline std::string DocumentName(std::string_view id) {
    std::string name(id);
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

}  // namespace vexo::einvoice_document
