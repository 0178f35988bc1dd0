#include "terms.h"

#include "profiles.h"
#include "vat_categories.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <map>
#include <unordered_map>

namespace vexo::einvoice {
namespace {

#include "code_lists.inc"

using K = Kind;
constexpr Use C = Use::Computed;
constexpr Use I = Use::Input;
constexpr Need O = Need::Optional;
constexpr Need B = Need::Both;
constexpr Need X = Need::XRechnung;

constexpr CodeList None = CodeList::None;

constexpr Term kTerms[] = {
    {"BT-1", "", K::Text, "Rechnungsnummer", Use::Never, B, "die Nummer aus dem Journal"},
    {"BT-2", "", K::Date, "Rechnungsdatum", I, B, "das Datum des Journaleintrags"},
    {"BT-3", "", K::Code, "Code für den Rechnungstyp", I, B, "380", CodeList::DocumentType},
    {"BT-5", "", K::Code, "Code für die Rechnungswährung", I, B, "EUR", CodeList::Currency},
    {"BT-6",
     "",
     K::Code,
     "Code für die Umsatzsteuer-Buchungswährung",
     I,
     O,
     {},
     CodeList::Currency},
    {"BT-7", "", K::Date, "Abrechnungsdatum der Umsatzsteuer"},
    {"BT-8", "", K::Code, "Code für das Abrechnungsdatum der Umsatzsteuer"},
    {"BT-9", "", K::Date, "Fälligkeitsdatum der Zahlung"},
    {"BT-10", "", K::Text, "Käuferreferenz (Leitweg-ID)", I, X},
    {"BT-11", "", K::Text, "Projektreferenz"},
    {"BT-12", "", K::Text, "Vertragsreferenz"},
    {"BT-13", "", K::Text, "Bestellreferenz"},
    {"BT-14", "", K::Text, "Auftragsreferenz"},
    {"BT-15", "", K::Text, "Referenz auf die Wareneingangsmeldung"},
    {"BT-16", "", K::Text, "Referenz auf die Versandanzeige"},
    {"BT-17", "", K::Text, "Referenz auf das Ausschreibungs- oder Losverfahren"},
    {"BT-18", "", K::Text, "Objektkennung"},
    {"BT-18-1", "", K::Code, "Schema der Objektkennung"},
    {"BT-19", "", K::Text, "Buchungsreferenz des Käufers"},
    {"BT-20", "", K::Text, "Zahlungsbedingungen"},
    {"Kleinunternehmer", "", K::Flag, "Kleinunternehmer nach § 19 UStG", I, O, "false"},
    {"Leistungszeitpunkt", "", K::Code, "Leistungszeitpunkt, wo keiner angegeben ist", I, O,
     "Rechnungsdatum: BT-72 = BT-2", CodeList::SupplyTime},
    {"BG-1", "", K::Array, "Bemerkung zur Rechnung"},
    {"BT-21", "BG-1", K::Code, "Betreff der Bemerkung", I, O, {}, CodeList::NoteSubject},
    {"BT-22", "BG-1", K::Text, "Bemerkung zur Rechnung", I, B},
    {"BG-2", "", K::Group, "Prozesssteuerung"},
    {"BT-23", "BG-2", K::Text, "Geschäftsprozesstyp", C, O, "nach dem Profil"},
    {"BT-24", "BG-2", K::Text, "Spezifikationskennung", C, B, "nach dem Profil"},
    {"BG-3", "", K::Array, "Vorausgegangene Rechnung"},
    {"BT-25", "BG-3", K::Text, "Nummer der vorausgegangenen Rechnung", I, O, "bei 384 nötig"},
    {"BT-26", "BG-3", K::Date, "Datum der vorausgegangenen Rechnung"},
    {"BG-4", "", K::Group, "Verkäufer", I, B},
    {"BT-27", "BG-4", K::Text, "Name des Verkäufers", I, B},
    {"BT-28", "BG-4", K::Text, "Handelsname des Verkäufers"},
    {"BT-29", "BG-4", K::Text, "Kennung des Verkäufers", I, O, {}, None, true},
    {"BT-29-1", "BG-4", K::Code, "Schema der Kennung des Verkäufers"},
    {"BT-30", "BG-4", K::Text, "Registernummer des Verkäufers"},
    {"BT-30-1", "BG-4", K::Code, "Schema der Registernummer des Verkäufers"},
    {"BT-31", "BG-4", K::Text, "Umsatzsteuer-Identifikationsnummer des Verkäufers"},
    {"BT-32", "BG-4", K::Text, "Steuernummer des Verkäufers"},
    {"BT-33", "BG-4", K::Text, "Weitere rechtliche Informationen zum Verkäufer"},
    {"BT-34", "BG-4", K::Text, "Elektronische Adresse des Verkäufers", I, X},
    {"BT-34-1", "BG-4", K::Code, "Schema der elektronischen Adresse des Verkäufers", I, O,
     "EM, wenn BT-34 ein @ enthält", CodeList::ElectronicAddressScheme},
    {"BG-5", "BG-4", K::Group, "Postanschrift des Verkäufers", I, B},
    {"BT-35", "BG-5", K::Text, "Anschriftszeile 1 des Verkäufers"},
    {"BT-36", "BG-5", K::Text, "Anschriftszeile 2 des Verkäufers"},
    {"BT-162", "BG-5", K::Text, "Anschriftszeile 3 des Verkäufers"},
    {"BT-37", "BG-5", K::Text, "Ort des Verkäufers", I, X},
    {"BT-38", "BG-5", K::Text, "Postleitzahl des Verkäufers", I, X},
    {"BT-39", "BG-5", K::Text, "Bundesland des Verkäufers"},
    {"BT-40", "BG-5", K::Code, "Ländercode des Verkäufers", I, B, {}, CodeList::Country},
    {"BG-6", "BG-4", K::Group, "Kontakt des Verkäufers", I, X},
    {"BT-41", "BG-6", K::Text, "Kontaktstelle des Verkäufers", I, X},
    {"BT-42", "BG-6", K::Text, "Telefonnummer des Verkäufers", I, X},
    {"BT-43", "BG-6", K::Text, "E-Mail-Adresse des Verkäufers", I, X},
    {"BG-7", "", K::Group, "Erwerber", I, B},
    {"BT-44", "BG-7", K::Text, "Name des Erwerbers", I, B},
    {"BT-45", "BG-7", K::Text, "Handelsname des Erwerbers"},
    {"BT-46", "BG-7", K::Text, "Kennung des Erwerbers"},
    {"BT-46-1", "BG-7", K::Code, "Schema der Kennung des Erwerbers"},
    {"BT-47", "BG-7", K::Text, "Registernummer des Erwerbers"},
    {"BT-47-1", "BG-7", K::Code, "Schema der Registernummer des Erwerbers"},
    {"BT-48", "BG-7", K::Text, "Umsatzsteuer-Identifikationsnummer des Erwerbers"},
    {"BT-49", "BG-7", K::Text, "Elektronische Adresse des Erwerbers", I, X},
    {"BT-49-1", "BG-7", K::Code, "Schema der elektronischen Adresse des Erwerbers", I, O,
     "EM, wenn BT-49 ein @ enthält", CodeList::ElectronicAddressScheme},
    {"BG-8", "BG-7", K::Group, "Postanschrift des Erwerbers", I, B},
    {"BT-50", "BG-8", K::Text, "Anschriftszeile 1 des Erwerbers"},
    {"BT-51", "BG-8", K::Text, "Anschriftszeile 2 des Erwerbers"},
    {"BT-163", "BG-8", K::Text, "Anschriftszeile 3 des Erwerbers"},
    {"BT-52", "BG-8", K::Text, "Ort des Erwerbers", I, X},
    {"BT-53", "BG-8", K::Text, "Postleitzahl des Erwerbers", I, X},
    {"BT-54", "BG-8", K::Text, "Bundesland des Erwerbers"},
    {"BT-55", "BG-8", K::Code, "Ländercode des Erwerbers", I, B, {}, CodeList::Country},
    {"BG-9", "BG-7", K::Group, "Kontakt des Erwerbers"},
    {"BT-56", "BG-9", K::Text, "Kontaktstelle des Erwerbers"},
    {"BT-57", "BG-9", K::Text, "Telefonnummer des Erwerbers"},
    {"BT-58", "BG-9", K::Text, "E-Mail-Adresse des Erwerbers"},
    {"BG-10", "", K::Group, "Zahlungsempfänger"},
    {"BT-59", "BG-10", K::Text, "Name des Zahlungsempfängers", I, B},
    {"BT-60", "BG-10", K::Text, "Kennung des Zahlungsempfängers"},
    {"BT-60-1", "BG-10", K::Code, "Schema der Kennung des Zahlungsempfängers"},
    {"BT-61", "BG-10", K::Text, "Registernummer des Zahlungsempfängers"},
    {"BT-61-1", "BG-10", K::Code, "Schema der Registernummer des Zahlungsempfängers"},
    {"BG-11", "", K::Group, "Steuervertreter des Verkäufers"},
    {"BT-62", "BG-11", K::Text, "Name des Steuervertreters", I, B},
    {"BT-63", "BG-11", K::Text, "Umsatzsteuer-Identifikationsnummer des Steuervertreters", I, B},
    {"BG-12", "BG-11", K::Group, "Postanschrift des Steuervertreters", I, B},
    {"BT-64", "BG-12", K::Text, "Anschriftszeile 1 des Steuervertreters"},
    {"BT-65", "BG-12", K::Text, "Anschriftszeile 2 des Steuervertreters"},
    {"BT-164", "BG-12", K::Text, "Anschriftszeile 3 des Steuervertreters"},
    {"BT-66", "BG-12", K::Text, "Ort des Steuervertreters"},
    {"BT-67", "BG-12", K::Text, "Postleitzahl des Steuervertreters"},
    {"BT-68", "BG-12", K::Text, "Bundesland des Steuervertreters"},
    {"BT-69", "BG-12", K::Code, "Ländercode des Steuervertreters", I, B, {}, CodeList::Country},
    {"BG-13", "", K::Group, "Lieferinformationen"},
    {"BT-70", "BG-13", K::Text, "Name des Waren- oder Dienstleistungsempfängers"},
    {"BT-71", "BG-13", K::Text, "Kennung des Lieferorts"},
    {"BT-71-1", "BG-13", K::Code, "Schema der Kennung des Lieferorts"},
    {"BT-72", "BG-13", K::Date, "Tatsächliches Lieferdatum"},
    {"BG-14", "BG-13", K::Group, "Rechnungszeitraum"},
    {"BT-73", "BG-14", K::Date, "Anfangsdatum des Rechnungszeitraums"},
    {"BT-74", "BG-14", K::Date, "Enddatum des Rechnungszeitraums"},
    {"BG-15", "BG-13", K::Group, "Lieferanschrift"},
    {"BT-75", "BG-15", K::Text, "Lieferanschrift Zeile 1"},
    {"BT-76", "BG-15", K::Text, "Lieferanschrift Zeile 2"},
    {"BT-165", "BG-15", K::Text, "Lieferanschrift Zeile 3"},
    {"BT-77", "BG-15", K::Text, "Ort der Lieferanschrift"},
    {"BT-78", "BG-15", K::Text, "Postleitzahl der Lieferanschrift"},
    {"BT-79", "BG-15", K::Text, "Bundesland der Lieferanschrift"},
    {"BT-80", "BG-15", K::Code, "Ländercode der Lieferanschrift", I, O, {}, CodeList::Country},
    {"BG-16", "", K::Group, "Zahlungsanweisungen", I, X},
    {"BT-81", "BG-16", K::Code, "Code für die Zahlungsart", I, X, {}, CodeList::PaymentMeans},
    {"BT-82", "BG-16", K::Text, "Zahlungsart (Text)"},
    {"BT-83", "BG-16", K::Text, "Verwendungszweck"},
    {"BG-17", "BG-16", K::Array, "Überweisung"},
    {"BT-84", "BG-17", K::Text, "Kennung des Zahlungskontos (IBAN)", I, O, "bei 30 und 58 nötig"},
    {"BT-85", "BG-17", K::Text, "Name des Zahlungskontos"},
    {"BT-86", "BG-17", K::Text, "Kennung des Zahlungsdienstleisters (BIC)"},
    {"BG-18", "BG-16", K::Group, "Zahlungskarte"},
    {"BT-87", "BG-18", K::Text, "Kartennummer (höchstens die letzten 10 Zeichen)", I, O,
     "bei 48 nötig"},
    {"BT-88", "BG-18", K::Text, "Name des Karteninhabers"},
    {"BG-19", "BG-16", K::Group, "Lastschrift"},
    {"BT-89", "BG-19", K::Text, "Mandatsreferenz", I, O, "bei 59 nötig"},
    {"BT-90", "BG-19", K::Text, "Gläubiger-Identifikationsnummer", I, O, "bei 59 nötig"},
    {"BT-91", "BG-19", K::Text, "IBAN des zu belastenden Kontos", I, O, "bei 59 nötig"},
    {"BG-20", "", K::Array, "Nachlass auf Dokumentenebene"},
    {"BT-92", "BG-20", K::Amount, "Betrag des Nachlasses", I, B, "BT-93 × BT-94 / 100"},
    {"BT-93", "BG-20", K::Amount, "Grundbetrag des Nachlasses"},
    {"BT-94", "BG-20", K::Percent, "Prozentsatz des Nachlasses"},
    {"BT-95", "BG-20", K::Code, "Umsatzsteuerkategorie des Nachlasses", I, B,
     "die der Positionen, wenn alle eine haben", CodeList::VatCategory},
    {"BT-96", "BG-20", K::Percent, "Umsatzsteuersatz des Nachlasses", I, O,
     "der der Positionen, wenn alle einen haben"},
    {"BT-97", "BG-20", K::Text, "Grund des Nachlasses", I, O, "BT-97 oder BT-98 nötig"},
    {"BT-98",
     "BG-20",
     K::Code,
     "Code für den Grund des Nachlasses",
     I,
     O,
     {},
     CodeList::AllowanceReason},
    {"BG-21", "", K::Array, "Zuschlag auf Dokumentenebene"},
    {"BT-99", "BG-21", K::Amount, "Betrag des Zuschlags", I, B, "BT-100 × BT-101 / 100"},
    {"BT-100", "BG-21", K::Amount, "Grundbetrag des Zuschlags"},
    {"BT-101", "BG-21", K::Percent, "Prozentsatz des Zuschlags"},
    {"BT-102", "BG-21", K::Code, "Umsatzsteuerkategorie des Zuschlags", I, B,
     "die der Positionen, wenn alle eine haben", CodeList::VatCategory},
    {"BT-103", "BG-21", K::Percent, "Umsatzsteuersatz des Zuschlags", I, O,
     "der der Positionen, wenn alle einen haben"},
    {"BT-104", "BG-21", K::Text, "Grund des Zuschlags", I, O, "BT-104 oder BT-105 nötig"},
    {"BT-105",
     "BG-21",
     K::Code,
     "Code für den Grund des Zuschlags",
     I,
     O,
     {},
     CodeList::ChargeReason},
    {"BG-22", "", K::Group, "Gesamtbeträge der Rechnung"},
    {"BT-106", "BG-22", K::Amount, "Summe der Nettobeträge aller Rechnungspositionen", C},
    {"BT-107", "BG-22", K::Amount, "Summe der Nachlässe auf Dokumentenebene", C},
    {"BT-108", "BG-22", K::Amount, "Summe der Zuschläge auf Dokumentenebene", C},
    {"BT-109", "BG-22", K::Amount, "Gesamtbetrag der Rechnung ohne Umsatzsteuer", C},
    {"BT-110", "BG-22", K::Amount, "Gesamtbetrag der Umsatzsteuer", C},
    {"BT-111", "BG-22", K::Amount, "Gesamtbetrag der Umsatzsteuer in der Buchungswährung", I, O,
     "nötig, wenn BT-6 steht"},
    {"BT-112", "BG-22", K::Amount, "Gesamtbetrag der Rechnung mit Umsatzsteuer", C},
    {"BT-113", "BG-22", K::Amount, "Vorauszahlungsbetrag", I, O, "0"},
    {"BT-114", "BG-22", K::Amount, "Rundungsbetrag", I, O, "0"},
    {"BT-115", "BG-22", K::Amount, "Fälliger Zahlungsbetrag", C},
    {"BG-23", "", K::Array, "Aufschlüsselung der Umsatzsteuer"},
    {"BT-116", "BG-23", K::Amount, "Steuerbasisbetrag der Kategorie", C},
    {"BT-117", "BG-23", K::Amount, "Steuerbetrag der Kategorie", C},
    {"BT-118", "BG-23", K::Code, "Code der Umsatzsteuerkategorie", I, O, {}, CodeList::VatCategory},
    {"BT-119", "BG-23", K::Percent, "Umsatzsteuersatz der Kategorie"},
    {"BT-120", "BG-23", K::Text, "Befreiungsgrund", I, O, "bei E nötig; siehe Vorgaben"},
    {"BT-121",
     "BG-23",
     K::Code,
     "Code für den Befreiungsgrund",
     I,
     O,
     {},
     CodeList::ExemptionReason},
    {"BG-24", "", K::Array, "Rechnungsbegründende Unterlagen"},
    {"BT-122", "BG-24", K::Text, "Kennung der Unterlage", I, B},
    {"BT-123", "BG-24", K::Text, "Beschreibung der Unterlage"},
    {"BT-124", "BG-24", K::Text, "Ort der externen Unterlage (URL)"},
    {"BT-125", "BG-24", K::Binary, "Angehängte Unterlage (Base64)", I, O, "als Base64-Text"},
    {"BT-125-1", "BG-24", K::Code, "MIME-Code der angehängten Unterlage", I, O, {}, CodeList::Mime},
    {"BT-125-2", "BG-24", K::Text, "Dateiname der angehängten Unterlage"},
    {"Datei", "BG-24", K::Text, "Datei der Unterlage, ihr Pfad vom Ordner der FILE.json aus", I, O,
     "statt BT-125: Base64 der Datei, BT-125-2 ihr Name"},
    {"BG-25", "", K::Array, "Rechnungsposition", I, B},
    {"BT-126", "BG-25", K::Text, "Kennung der Rechnungsposition", I, B, "1, 2, 3, …"},
    {"BT-127", "BG-25", K::Text, "Freitext zur Rechnungsposition"},
    {"BT-128", "BG-25", K::Text, "Objektkennung der Rechnungsposition"},
    {"BT-128-1", "BG-25", K::Code, "Schema der Objektkennung der Rechnungsposition"},
    {"BT-129", "BG-25", K::Quantity, "Menge", I, B},
    {"BT-130", "BG-25", K::Code, "Einheit der Menge", I, B, {}, CodeList::Unit},
    {"BT-131", "BG-25", K::Amount, "Nettobetrag der Rechnungsposition", C},
    {"BT-132", "BG-25", K::Text, "Referenz auf die Bestellposition"},
    {"BT-133", "BG-25", K::Text, "Buchungsreferenz des Käufers zur Position"},
    {"BG-26", "BG-25", K::Group, "Abrechnungszeitraum der Position"},
    {"BT-134", "BG-26", K::Date, "Anfangsdatum des Abrechnungszeitraums der Position"},
    {"BT-135", "BG-26", K::Date, "Enddatum des Abrechnungszeitraums der Position"},
    {"BG-27", "BG-25", K::Array, "Nachlass auf die Position"},
    {"BT-136", "BG-27", K::Amount, "Betrag des Nachlasses auf die Position", I, B,
     "BT-137 × BT-138 / 100"},
    {"BT-137", "BG-27", K::Amount, "Grundbetrag des Nachlasses auf die Position"},
    {"BT-138", "BG-27", K::Percent, "Prozentsatz des Nachlasses auf die Position"},
    {"BT-139", "BG-27", K::Text, "Grund des Nachlasses auf die Position", I, O,
     "BT-139 oder BT-140 nötig"},
    {"BT-140",
     "BG-27",
     K::Code,
     "Code für den Grund des Nachlasses auf die Position",
     I,
     O,
     {},
     CodeList::AllowanceReason},
    {"BG-28", "BG-25", K::Array, "Zuschlag auf die Position"},
    {"BT-141", "BG-28", K::Amount, "Betrag des Zuschlags auf die Position", I, B,
     "BT-142 × BT-143 / 100"},
    {"BT-142", "BG-28", K::Amount, "Grundbetrag des Zuschlags auf die Position"},
    {"BT-143", "BG-28", K::Percent, "Prozentsatz des Zuschlags auf die Position"},
    {"BT-144", "BG-28", K::Text, "Grund des Zuschlags auf die Position", I, O,
     "BT-144 oder BT-145 nötig"},
    {"BT-145",
     "BG-28",
     K::Code,
     "Code für den Grund des Zuschlags auf die Position",
     I,
     O,
     {},
     CodeList::ChargeReason},
    {"BG-29", "BG-25", K::Group, "Preiseinzelheiten", I, B},
    {"BT-146", "BG-29", K::Price, "Nettopreis", I, B},
    {"BT-147", "BG-29", K::Price, "Rabatt auf den Artikelpreis", I, O, "Bruttopreis − Nettopreis"},
    {"BT-148", "BG-29", K::Price, "Bruttopreis", I, O, "Nettopreis + Rabatt"},
    {"BT-149", "BG-29", K::Quantity, "Basismenge zum Preis", I, O, "1"},
    {"BT-150", "BG-29", K::Code, "Einheit der Basismenge", I, O, "BT-130", CodeList::Unit},
    {"BG-30", "BG-25", K::Group, "Umsatzsteuerinformationen der Position", I, B},
    {"BT-151", "BG-30", K::Code, "Umsatzsteuerkategorie der Position", I, B,
     "E für Kleinunternehmer", CodeList::VatCategory},
    {"BT-152", "BG-30", K::Percent, "Umsatzsteuersatz der Position", I, O,
     "0 für Kleinunternehmer; bei O keiner, sonst nötig"},
    {"BG-31", "BG-25", K::Group, "Artikelinformationen", I, B},
    {"BT-153", "BG-31", K::Text, "Artikelname", I, B},
    {"BT-154", "BG-31", K::Text, "Artikelbeschreibung"},
    {"BT-155", "BG-31", K::Text, "Artikelnummer des Verkäufers"},
    {"BT-156", "BG-31", K::Text, "Artikelnummer des Käufers"},
    {"BT-157", "BG-31", K::Text, "Artikelkennung nach einem Schema"},
    {"BT-157-1", "BG-31", K::Code, "Schema der Artikelkennung"},
    {"BT-158", "BG-31", K::Text, "Klassifizierung des Artikels", I, O, {}, None, true},
    {"BT-158-1", "BG-31", K::Code, "Schema der Klassifizierung"},
    {"BT-158-2", "BG-31", K::Text, "Version des Schemas der Klassifizierung"},
    {"BT-159", "BG-31", K::Code, "Herkunftsland des Artikels", I, O, {}, CodeList::Country},
    {"BG-32", "BG-31", K::Array, "Artikelattribute"},
    {"BT-160", "BG-32", K::Text, "Name des Artikelattributs", I, B},
    {"BT-161", "BG-32", K::Text, "Wert des Artikelattributs", I, B},
    // KoSIT's extension of XRechnung: an invoice line broken down into sub-lines, nested, and
    // payments a third party received for the seller.
    // clang-format off
    {"BG-DEX-01", "BG-25", K::Array, "Unterposition (Erweiterung)", I, O, {}, None, false,
     "BG-25", true},
    {"BG-DEX-09", "", K::Array, "Zahlung durch Dritte (Erweiterung)", I, O, {}, None, false, {},
     true},
    {"BT-DEX-001", "BG-DEX-09", K::Text, "Art der Zahlung durch Dritte", I, B, {}, None, false,
     {}, true},
    {"BT-DEX-002", "BG-DEX-09", K::Amount, "Betrag der Zahlung durch Dritte", I, B, {}, None,
     false, {}, true},
    {"BT-DEX-003", "BG-DEX-09", K::Text, "Beschreibung der Zahlung durch Dritte", I, B, {}, None,
     false, {}, true},
    // clang-format on
};

bool Listed(const std::string_view* begin, const std::string_view* end, std::string_view code) {
    return std::binary_search(begin, end, code);
}

}  // namespace

const Term* TermsBegin() {
    return std::begin(kTerms);
}
const Term* TermsEnd() {
    return std::end(kTerms);
}

namespace {

// Ids are a few bytes ("BT-146"): FNV-1a over them costs less than the library's hash, and the
// checker looks up every term of every line.
struct IdHash {
    size_t operator()(std::string_view id) const noexcept {
        uint64_t h = 14695981039346656037u;
        for (unsigned char c : id) h = (h ^ c) * 1099511628211u;
        return static_cast<size_t>(h);
    }
};

}  // namespace

const Term* FindTerm(std::string_view id) {
    static const std::unordered_map<std::string_view, const Term*, IdHash> index = [] {
        std::unordered_map<std::string_view, const Term*, IdHash> m;
        for (const Term& t : kTerms) m.emplace(t.id, &t);
        return m;
    }();
    auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

std::string_view HeldGroup(std::string_view group) {
    const Term* t = group.empty() ? nullptr : FindTerm(group);
    return t && !t->holds.empty() ? t->holds : group;
}

const std::vector<const Term*>& Children(std::string_view group) {
    // A group that holds another's terms stands with those, so that one look-up answers: the
    // checker asks for every line's groups.
    static const std::unordered_map<std::string_view, std::vector<const Term*>, IdHash> index = [] {
        std::unordered_map<std::string_view, std::vector<const Term*>, IdHash> own;
        for (const Term& t : kTerms) own[t.parent].push_back(&t);
        auto m = own;
        for (const Term& t : kTerms) {
            if (t.holds.empty()) continue;
            auto held = own.find(t.holds);
            if (held == own.end())
                m.erase(t.id);
            else
                m[t.id] = held->second;
        }
        return m;
    }();
    static const std::vector<const Term*> none;
    auto it = index.find(group);
    return it == index.end() ? none : it->second;
}

std::string_view GermanName(std::string_view id) {
    const Term* t = FindTerm(id);
    return t ? t->name : id;
}

bool IsWithin(std::string_view id, std::string_view group) {
    for (const Term* t = FindTerm(id); t; t = t->parent.empty() ? nullptr : FindTerm(t->parent))
        if (t->parent == group) return true;
    return false;
}

bool IsSellerTerm(std::string_view id) {
    return id == "Kleinunternehmer" || id == "Leistungszeitpunkt" || id == "BT-20" ||
           IsWithin(id, "BG-4") || IsWithin(id, "BG-16");
}

std::string_view BaseTerm(std::string_view id) {
    // "BT-29-1" → "BT-29": a sub-term's id is its term's id and a number.
    size_t dash = id.rfind('-');
    if (dash == std::string_view::npos || dash < 3 || id.substr(0, 3) != "BT-") return id;
    std::string_view base = id.substr(0, dash);
    // "BT-DEX-001" is a term of its own.
    bool number = base.size() > 3 && std::all_of(base.begin() + 3, base.end(), [](char c) {
                      return std::isdigit(static_cast<unsigned char>(c));
                  });
    return number ? base : id;
}

bool InCodeList(CodeList list, std::string_view code) {
#define VEXO_LIST(name) Listed(std::begin(name), std::end(name), code)
    switch (list) {
        case CodeList::Currency: return VEXO_LIST(kCurrencyCodes);
        case CodeList::Country: return VEXO_LIST(kCountryCodes);
        case CodeList::NoteSubject: return VEXO_LIST(kNoteSubjectCodes);
        case CodeList::PaymentMeans: return VEXO_LIST(kPaymentMeansCodes);
        case CodeList::AllowanceReason: return VEXO_LIST(kAllowanceReasonCodes);
        case CodeList::ChargeReason: return VEXO_LIST(kChargeReasonCodes);
        case CodeList::ExemptionReason: {  // compared in capitals, as BR-CL-22 does
            std::string capitals(code);
            for (char& c : capitals)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return std::binary_search(std::begin(kExemptionReasonCodes),
                                      std::end(kExemptionReasonCodes), std::string_view(capitals));
        }
        case CodeList::Unit: return VEXO_LIST(kUnitCodes);
        case CodeList::ElectronicAddressScheme: return VEXO_LIST(kElectronicAddressSchemes);
        case CodeList::DocumentType:
            // EN 16931's whole list; the profile's own list is the checker's.
            return IsDocumentType(code);
        case CodeList::VatCategory: return FindVatCategory(code) != nullptr;
        case CodeList::Mime: return VEXO_LIST(kMimeCodes);
        case CodeList::SupplyTime: return code == "Rechnungsdatum";
        case CodeList::None: return true;
    }
#undef VEXO_LIST
    return false;
}

}  // namespace vexo::einvoice
