#include "rule_texts.h"

#include <algorithm>
#include <iterator>
#include <regex>

namespace vexo::einvoice {
namespace {

// One text per rule id. Business terms by their number, German names as the term table has
// them where it helps; what must hold, not how the rule is written.
constexpr WrittenRuleText kWritten[] = {
    // EN 16931: what an invoice must contain
    {"BR-01", "Die Spezifikationskennung (BT-24) muss angegeben sein."},
    {"BR-02", "Die Rechnungsnummer (BT-1) muss angegeben sein."},
    {"BR-03", "Das Rechnungsdatum (BT-2) muss angegeben sein."},
    {"BR-04", "Der Code der Rechnungsart (BT-3) muss angegeben sein."},
    {"BR-05", "Der Währungscode der Rechnung (BT-5) muss angegeben sein."},
    {"BR-06", "Der Name des Verkäufers (BT-27) muss angegeben sein."},
    {"BR-07", "Der Name des Erwerbers (BT-44) muss angegeben sein."},
    {"BR-08", "Die Anschrift des Verkäufers (BG-5) muss angegeben sein."},
    {"BR-09", "Die Anschrift des Verkäufers (BG-5) muss den Ländercode (BT-40) enthalten."},
    {"BR-10", "Die Anschrift des Erwerbers (BG-8) muss angegeben sein."},
    {"BR-11", "Die Anschrift des Erwerbers (BG-8) muss den Ländercode (BT-55) enthalten."},
    {"BR-12", "Die Summe der Nettobeträge der Positionen (BT-106) muss angegeben sein."},
    {"BR-13", "Der Gesamtbetrag ohne Umsatzsteuer (BT-109) muss angegeben sein."},
    {"BR-14", "Der Gesamtbetrag mit Umsatzsteuer (BT-112) muss angegeben sein."},
    {"BR-15", "Der fällige Betrag (BT-115) muss angegeben sein."},
    {"BR-16", "Die Rechnung muss mindestens eine Position (BG-25) enthalten."},
    {"BR-17",
     "Ist der Zahlungsempfänger (BG-10) nicht der Verkäufer, muss sein Name (BT-59) angegeben "
     "sein."},
    {"BR-18",
     "Hat der Verkäufer einen Steuervertreter (BG-11), muss dessen Name (BT-62) angegeben sein."},
    {"BR-19",
     "Hat der Verkäufer einen Steuervertreter (BG-11), muss dessen Anschrift (BG-12) angegeben "
     "sein."},
    {"BR-20", "Die Anschrift des Steuervertreters (BG-12) muss den Ländercode (BT-69) enthalten."},
    {"BR-21", "Jede Position (BG-25) muss eine Kennung (BT-126) haben."},
    {"BR-22", "Jede Position (BG-25) muss eine Menge (BT-129) haben."},
    {"BR-23", "Jede Position (BG-25) muss die Einheit der Menge (BT-130) angeben."},
    {"BR-24", "Jede Position (BG-25) muss einen Nettobetrag (BT-131) haben."},
    {"BR-25", "Jede Position (BG-25) muss den Namen des Artikels (BT-153) enthalten."},
    {"BR-26", "Jede Position (BG-25) muss den Nettopreis des Artikels (BT-146) enthalten."},
    {"BR-27", "Der Nettopreis des Artikels (BT-146) darf nicht negativ sein."},
    {"BR-28", "Der Bruttopreis des Artikels (BT-148) darf nicht negativ sein."},
    {"BR-29",
     "Das Ende des Rechnungszeitraums (BT-74) darf nicht vor seinem Beginn (BT-73) liegen."},
    {"BR-30",
     "Das Ende des Zeitraums der Position (BT-135) darf nicht vor seinem Beginn (BT-134) liegen."},
    {"BR-31", "Jeder Nachlass auf Dokumentebene (BG-20) muss einen Betrag (BT-92) haben."},
    {"BR-32",
     "Jeder Nachlass auf Dokumentebene (BG-20) muss eine Umsatzsteuerkategorie (BT-95) haben."},
    {"BR-33",
     "Jeder Nachlass auf Dokumentebene (BG-20) muss einen Grund (BT-97) oder dessen Code (BT-98) "
     "angeben."},
    {"BR-36", "Jeder Zuschlag auf Dokumentebene (BG-21) muss einen Betrag (BT-99) haben."},
    {"BR-37",
     "Jeder Zuschlag auf Dokumentebene (BG-21) muss eine Umsatzsteuerkategorie (BT-102) haben."},
    {"BR-38",
     "Jeder Zuschlag auf Dokumentebene (BG-21) muss einen Grund (BT-104) oder dessen Code (BT-105) "
     "angeben."},
    {"BR-41", "Jeder Nachlass einer Position (BG-27) muss einen Betrag (BT-136) haben."},
    {"BR-42",
     "Jeder Nachlass einer Position (BG-27) muss einen Grund (BT-139) oder dessen Code (BT-140) "
     "angeben."},
    {"BR-43", "Jeder Zuschlag einer Position (BG-28) muss einen Betrag (BT-141) haben."},
    {"BR-44",
     "Jeder Zuschlag einer Position (BG-28) muss einen Grund (BT-144) oder dessen Code (BT-145) "
     "angeben."},
    {"BR-45",
     "Jede Aufschlüsselung der Umsatzsteuer (BG-23) muss den Nettobetrag der Kategorie (BT-116) "
     "angeben."},
    {"BR-46",
     "Jede Aufschlüsselung der Umsatzsteuer (BG-23) muss den Steuerbetrag der Kategorie (BT-117) "
     "angeben."},
    {"BR-47",
     "Jede Aufschlüsselung der Umsatzsteuer (BG-23) muss eine Umsatzsteuerkategorie (BT-118) "
     "angeben."},
    {"BR-48",
     "Jede Aufschlüsselung der Umsatzsteuer (BG-23) muss einen Steuersatz (BT-119) angeben, außer "
     "die Rechnung ist nicht steuerbar."},
    {"BR-49", "Die Zahlungsanweisungen (BG-16) müssen den Code der Zahlungsart (BT-81) enthalten."},
    {"BR-50",
     "Bei einer Überweisung (BG-17) muss die Kontokennung, etwa die IBAN (BT-84), angegeben sein."},
    {"BR-51",
     "Von der Kartennummer (BT-87) dürfen höchstens die ersten sechs und die letzten vier Ziffern "
     "angegeben sein, nie die ganze Nummer."},
    {"BR-52", "Jedes rechnungsbegründende Dokument (BG-24) muss eine Kennung (BT-122) haben."},
    {"BR-53",
     "Ist eine Steuerwährung (BT-6) angegeben, muss der Umsatzsteuerbetrag in dieser Währung "
     "(BT-111) angegeben sein."},
    {"BR-54",
     "Jede Eigenschaft eines Artikels (BG-32) muss einen Namen (BT-160) und einen Wert (BT-161) "
     "haben."},
    {"BR-55",
     "Jeder Verweis auf eine vorausgegangene Rechnung (BG-3) muss deren Nummer (BT-25) enthalten."},
    {"BR-56", "Jeder Steuervertreter des Verkäufers (BG-11) muss seine USt-IdNr. (BT-63) angeben."},
    {"BR-57", "Jede Lieferanschrift (BG-15) muss den Ländercode (BT-80) enthalten."},
    {"BR-61",
     "Bei einer Überweisung (Code 30 oder 58 in BT-81) muss die Kontokennung, etwa die IBAN "
     "(BT-84), angegeben sein."},
    {"BR-62",
     "Die elektronische Adresse des Verkäufers (BT-34) muss die Kennung ihres Schemas angeben."},
    {"BR-63",
     "Die elektronische Adresse des Erwerbers (BT-49) muss die Kennung ihres Schemas angeben."},
    {"BR-64", "Die Standardkennung des Artikels (BT-157) muss die Kennung ihres Schemas angeben."},
    {"BR-65",
     "Die Klassifizierungskennung des Artikels (BT-158) muss die Kennung ihres Schemas angeben."},
    // EN 16931: sums, rates and what goes together
    {"BR-CO-03",
     "Das Datum der Steuerfälligkeit (BT-7) und sein Code (BT-8) schließen einander aus: höchstens "
     "eines darf angegeben sein."},
    {"BR-CO-04", "Jede Position (BG-25) muss eine Umsatzsteuerkategorie (BT-151) haben."},
    {"BR-CO-05",
     "Grund (BT-97) und Code des Grundes (BT-98) eines Nachlasses auf Dokumentebene müssen "
     "dieselbe Art von Nachlass bezeichnen."},
    {"BR-CO-06",
     "Grund (BT-104) und Code des Grundes (BT-105) eines Zuschlags auf Dokumentebene müssen "
     "dieselbe Art von Zuschlag bezeichnen."},
    {"BR-CO-07",
     "Grund (BT-139) und Code des Grundes (BT-140) eines Nachlasses einer Position müssen dieselbe "
     "Art von Nachlass bezeichnen."},
    {"BR-CO-08",
     "Grund (BT-144) und Code des Grundes (BT-145) eines Zuschlags einer Position müssen dieselbe "
     "Art von Zuschlag bezeichnen."},
    {"BR-CO-09",
     "Die USt-IdNr. des Verkäufers (BT-31), seines Steuervertreters (BT-63) und des Erwerbers "
     "(BT-48) müssen mit dem Ländercode nach ISO 3166-1 alpha-2 beginnen (Griechenland: EL)."},
    {"BR-CO-10",
     "Die Summe der Nettobeträge der Positionen (BT-106) muss gleich der Summe aller Nettobeträge "
     "der Positionen (BT-131) sein."},
    {"BR-CO-11",
     "Die Summe der Nachlässe auf Dokumentebene (BT-107) muss gleich der Summe ihrer Beträge "
     "(BT-92) sein."},
    {"BR-CO-12",
     "Die Summe der Zuschläge auf Dokumentebene (BT-108) muss gleich der Summe ihrer Beträge "
     "(BT-99) sein."},
    {"BR-CO-13",
     "Der Gesamtbetrag ohne Umsatzsteuer (BT-109) muss gleich der Summe der Nettobeträge der "
     "Positionen (BT-131) minus der Nachlässe (BT-107) plus der Zuschläge (BT-108) auf "
     "Dokumentebene sein."},
    {"BR-CO-14",
     "Der Umsatzsteuerbetrag der Rechnung (BT-110) muss gleich der Summe der Steuerbeträge der "
     "Aufschlüsselung (BT-117) sein."},
    {"BR-CO-15",
     "Der Gesamtbetrag mit Umsatzsteuer (BT-112) muss gleich dem Gesamtbetrag ohne Umsatzsteuer "
     "(BT-109) plus dem Umsatzsteuerbetrag (BT-110) sein."},
    {"BR-CO-16",
     "Der fällige Betrag (BT-115) muss gleich dem Gesamtbetrag mit Umsatzsteuer (BT-112) minus dem "
     "bereits gezahlten Betrag (BT-113) plus dem Rundungsbetrag (BT-114) sein."},
    {"BR-CO-17",
     "Der Steuerbetrag einer Kategorie (BT-117) muss gleich ihrem Nettobetrag (BT-116) mal dem "
     "Steuersatz (BT-119) durch 100 sein, auf zwei Nachkommastellen gerundet."},
    {"BR-CO-18",
     "Die Rechnung muss mindestens eine Aufschlüsselung der Umsatzsteuer (BG-23) enthalten."},
    {"BR-CO-19",
     "Ist ein Rechnungszeitraum (BG-14) angegeben, muss er einen Beginn (BT-73), ein Ende (BT-74) "
     "oder beides enthalten."},
    {"BR-CO-20",
     "Ist ein Zeitraum der Position (BG-26) angegeben, muss er einen Beginn (BT-134), ein Ende "
     "(BT-135) oder beides enthalten."},
    {"BR-CO-21",
     "Jeder Nachlass auf Dokumentebene (BG-20) muss einen Grund (BT-97), dessen Code (BT-98) oder "
     "beides enthalten."},
    {"BR-CO-22",
     "Jeder Zuschlag auf Dokumentebene (BG-21) muss einen Grund (BT-104), dessen Code (BT-105) "
     "oder beides enthalten."},
    {"BR-CO-23",
     "Jeder Nachlass einer Position (BG-27) muss einen Grund (BT-139), dessen Code (BT-140) oder "
     "beides enthalten."},
    {"BR-CO-24",
     "Jeder Zuschlag einer Position (BG-28) muss einen Grund (BT-144), dessen Code (BT-145) oder "
     "beides enthalten."},
    {"BR-CO-26",
     "Damit der Erwerber den Verkäufer erkennt, muss dessen Kennung (BT-29), Registernummer "
     "(BT-30) oder USt-IdNr. (BT-31) angegeben sein."},
    // EN 16931: at most two decimals
    {"BR-DEC-01",
     "Der Betrag eines Nachlasses auf Dokumentebene (BT-92) darf höchstens zwei Nachkommastellen "
     "haben."},
    {"BR-DEC-02",
     "Der Grundbetrag eines Nachlasses auf Dokumentebene (BT-93) darf höchstens zwei "
     "Nachkommastellen haben."},
    {"BR-DEC-05",
     "Der Betrag eines Zuschlags auf Dokumentebene (BT-99) darf höchstens zwei Nachkommastellen "
     "haben."},
    {"BR-DEC-06",
     "Der Grundbetrag eines Zuschlags auf Dokumentebene (BT-100) darf höchstens zwei "
     "Nachkommastellen haben."},
    {"BR-DEC-09",
     "Die Summe der Nettobeträge der Positionen (BT-106) darf höchstens zwei Nachkommastellen "
     "haben."},
    {"BR-DEC-10",
     "Die Summe der Nachlässe auf Dokumentebene (BT-107) darf höchstens zwei Nachkommastellen "
     "haben."},
    {"BR-DEC-11",
     "Die Summe der Zuschläge auf Dokumentebene (BT-108) darf höchstens zwei Nachkommastellen "
     "haben."},
    {"BR-DEC-12",
     "Der Gesamtbetrag ohne Umsatzsteuer (BT-109) darf höchstens zwei Nachkommastellen haben."},
    {"BR-DEC-13",
     "Der Umsatzsteuerbetrag der Rechnung (BT-110) darf höchstens zwei Nachkommastellen haben."},
    {"BR-DEC-14",
     "Der Gesamtbetrag mit Umsatzsteuer (BT-112) darf höchstens zwei Nachkommastellen haben."},
    {"BR-DEC-15",
     "Der Umsatzsteuerbetrag in der Steuerwährung (BT-111) darf höchstens zwei Nachkommastellen "
     "haben."},
    {"BR-DEC-16",
     "Der bereits gezahlte Betrag (BT-113) darf höchstens zwei Nachkommastellen haben."},
    {"BR-DEC-17", "Der Rundungsbetrag (BT-114) darf höchstens zwei Nachkommastellen haben."},
    {"BR-DEC-18", "Der fällige Betrag (BT-115) darf höchstens zwei Nachkommastellen haben."},
    {"BR-DEC-19",
     "Der Nettobetrag einer Kategorie der Umsatzsteuer (BT-116) darf höchstens zwei "
     "Nachkommastellen haben."},
    {"BR-DEC-20",
     "Der Steuerbetrag einer Kategorie der Umsatzsteuer (BT-117) darf höchstens zwei "
     "Nachkommastellen haben."},
    {"BR-DEC-23",
     "Der Nettobetrag einer Position (BT-131) darf höchstens zwei Nachkommastellen haben."},
    {"BR-DEC-24",
     "Der Betrag eines Nachlasses einer Position (BT-136) darf höchstens zwei Nachkommastellen "
     "haben."},
    {"BR-DEC-25",
     "Der Grundbetrag eines Nachlasses einer Position (BT-137) darf höchstens zwei "
     "Nachkommastellen haben."},
    {"BR-DEC-27",
     "Der Betrag eines Zuschlags einer Position (BT-141) darf höchstens zwei Nachkommastellen "
     "haben."},
    {"BR-DEC-28",
     "Der Grundbetrag eines Zuschlags einer Position (BT-142) darf höchstens zwei Nachkommastellen "
     "haben."},
    // EN 16931: codes from their lists
    {"BR-CL-01",
     "Der Code der Rechnungsart (BT-3) muss ein Rechnungs- oder Gutschriftcode aus UNTDID 1001 "
     "sein."},
    {"BR-CL-03",
     "Die Währung eines Betrags (currencyID) muss ein Code aus ISO 4217 (alpha-3) sein."},
    {"BR-CL-04", "Der Währungscode der Rechnung (BT-5) muss ein Code aus ISO 4217 (alpha-3) sein."},
    {"BR-CL-05", "Der Code der Steuerwährung (BT-6) muss ein Code aus ISO 4217 (alpha-3) sein."},
    {"BR-CL-06",
     "Der Code des Datums der Steuerfälligkeit (BT-8) muss ein zulässiger Code aus UNTDID 2475 "
     "sein."},
    {"BR-CL-07",
     "Das Schema der Objektkennung (BT-18-1, BT-128-1) muss ein Code aus UNTDID 1153 sein."},
    {"BR-CL-08",
     "Der Code des Themas einer Bemerkung (BT-21) muss ein zulässiger Code aus UNTDID 4451 sein."},
    {"BR-CL-10",
     "Das Schema einer Kennung (etwa BT-29-1, BT-46-1, BT-60-1) muss ein Code der ISO 6523 "
     "ICD-Liste sein."},
    {"BR-CL-11",
     "Das Schema einer Registernummer (etwa BT-30-1, BT-47-1, BT-61-1) muss ein Code der ISO 6523 "
     "ICD-Liste sein."},
    {"BR-CL-13",
     "Das Schema der Klassifizierungskennung des Artikels (BT-158-1) muss ein Code aus UNTDID 7143 "
     "sein."},
    {"BR-CL-14",
     "Ein Ländercode (BT-40, BT-55, BT-69, BT-80) muss ein Code aus ISO 3166-1 (alpha-2) sein."},
    {"BR-CL-15",
     "Das Ursprungsland des Artikels (BT-159) muss ein Code aus ISO 3166-1 (alpha-2) sein."},
    {"BR-CL-16", "Der Code der Zahlungsart (BT-81) muss ein Code aus UNTDID 4461 sein."},
    {"BR-CL-17",
     "Eine Umsatzsteuerkategorie (BT-95, BT-102, BT-118, BT-151) muss ein Code aus UNTDID 5305 "
     "sein."},
    {"BR-CL-18",
     "Eine Umsatzsteuerkategorie (BT-95, BT-102, BT-118, BT-151) muss ein Code aus UNTDID 5305 "
     "sein."},
    {"BR-CL-19",
     "Der Code des Grundes eines Nachlasses (BT-98, BT-140) muss ein Code aus UNTDID 5189 sein."},
    {"BR-CL-20",
     "Der Code des Grundes eines Zuschlags (BT-105, BT-145) muss ein Code aus UNTDID 7161 sein."},
    {"BR-CL-21",
     "Das Schema der Standardkennung des Artikels (BT-157-1) muss ein Code der ISO 6523 ICD-Liste "
     "sein."},
    {"BR-CL-22", "Der Code des Befreiungsgrundes (BT-121) muss ein Code der VATEX-Liste sein."},
    {"BR-CL-23",
     "Die Einheit einer Menge (BT-130, BT-150) muss ein Code der UN/ECE-Empfehlung 20 mit "
     "Empfehlung 21 sein."},
    {"BR-CL-24",
     "Der MIME-Code eines Anhangs (BT-125-1) muss ein zulässiger MIME-Typ sein (PDF, PNG, JPEG, "
     "CSV, XLSX, ODS)."},
    {"BR-CL-25",
     "Das Schema einer elektronischen Adresse (BT-34-1, BT-49-1) muss ein Code der EAS-Liste "
     "sein."},
    {"BR-CL-26",
     "Das Schema der Kennung des Lieferorts (BT-71-1) muss ein Code der ISO 6523 ICD-Liste sein."},
    // EN 16931: split payment (Italy)
    {"BR-B-01",
     "Eine Rechnung mit der Umsatzsteuerkategorie B „Split Payment“ (BT-151, BT-95, BT-102) muss "
     "eine italienische Inlandsrechnung sein."},
    {"BR-B-02",
     "Eine Rechnung mit der Umsatzsteuerkategorie B „Split Payment“ darf keine Position (BG-25), "
     "keinen Nachlass (BG-20) und keinen Zuschlag (BG-21) der Kategorie S (BT-151, BT-95, BT-102) "
     "enthalten."},
    // EN 16931: the VAT categories
    {"BR-S-01",
     "Hat eine Position (BG-25), ein Nachlass (BG-20) oder ein Zuschlag (BG-21) auf Dokumentebene "
     "die Umsatzsteuerkategorie S „steuerpflichtig“ (BT-151, BT-95, BT-102), muss die "
     "Aufschlüsselung der Umsatzsteuer (BG-23) mindestens eine Kategorie S „steuerpflichtig“ "
     "(BT-118) enthalten."},
    {"BR-S-02",
     "Hat eine Position (BG-25) die Umsatzsteuerkategorie S „steuerpflichtig“ (BT-151), muss die "
     "Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die USt-IdNr. "
     "seines Steuervertreters (BT-63) enthalten."},
    {"BR-S-03",
     "Hat ein Nachlass auf Dokumentebene (BG-20) die Umsatzsteuerkategorie S „steuerpflichtig“ "
     "(BT-95), muss die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) "
     "oder die USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-S-04",
     "Hat ein Zuschlag auf Dokumentebene (BG-21) die Umsatzsteuerkategorie S „steuerpflichtig“ "
     "(BT-102), muss die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) "
     "oder die USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-S-05",
     "In einer Position (BG-25) mit der Umsatzsteuerkategorie S „steuerpflichtig“ (BT-151) muss "
     "der Umsatzsteuersatz der Position (BT-152) größer als null sein."},
    {"BR-S-06",
     "In einem Nachlass auf Dokumentebene (BG-20) mit der Umsatzsteuerkategorie S "
     "„steuerpflichtig“ (BT-95) muss der Umsatzsteuersatz des Nachlasses (BT-96) größer als null "
     "sein."},
    {"BR-S-07",
     "In einem Zuschlag auf Dokumentebene (BG-21) mit der Umsatzsteuerkategorie S "
     "„steuerpflichtig“ (BT-102) muss der Umsatzsteuersatz des Zuschlags (BT-103) größer als null "
     "sein."},
    {"BR-S-08",
     "Für jeden Steuersatz (BT-119) der Kategorie S „steuerpflichtig“ (BT-118) muss der "
     "Nettobetrag der Aufschlüsselung (BT-116) gleich der Summe der Nettobeträge der Positionen "
     "(BT-131) plus der Zuschläge (BT-99) minus der Nachlässe (BT-92) auf Dokumentebene mit dieser "
     "Kategorie und diesem Satz sein."},
    {"BR-S-09",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie S „steuerpflichtig“ "
     "(BT-118) muss der Steuerbetrag (BT-117) gleich dem Nettobetrag (BT-116) mal dem Steuersatz "
     "(BT-119) sein."},
    {"BR-S-10",
     "Eine Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie S „steuerpflichtig“ (BT-118) "
     "darf weder einen Befreiungsgrund (BT-120) noch dessen Code (BT-121) enthalten."},
    {"BR-Z-01",
     "Hat eine Position (BG-25), ein Nachlass (BG-20) oder ein Zuschlag (BG-21) auf Dokumentebene "
     "die Umsatzsteuerkategorie Z „Nullsatz“ (BT-151, BT-95, BT-102), muss die Aufschlüsselung der "
     "Umsatzsteuer (BG-23) genau eine Kategorie Z „Nullsatz“ (BT-118) enthalten."},
    {"BR-Z-02",
     "Hat eine Position (BG-25) die Umsatzsteuerkategorie Z „Nullsatz“ (BT-151), muss die Rechnung "
     "die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die USt-IdNr. seines "
     "Steuervertreters (BT-63) enthalten."},
    {"BR-Z-03",
     "Hat ein Nachlass auf Dokumentebene (BG-20) die Umsatzsteuerkategorie Z „Nullsatz“ (BT-95), "
     "muss die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die "
     "USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-Z-04",
     "Hat ein Zuschlag auf Dokumentebene (BG-21) die Umsatzsteuerkategorie Z „Nullsatz“ (BT-102), "
     "muss die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die "
     "USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-Z-05",
     "In einer Position (BG-25) mit der Umsatzsteuerkategorie Z „Nullsatz“ (BT-151) muss der "
     "Umsatzsteuersatz der Position (BT-152) 0 sein."},
    {"BR-Z-06",
     "In einem Nachlass auf Dokumentebene (BG-20) mit der Umsatzsteuerkategorie Z „Nullsatz“ "
     "(BT-95) muss der Umsatzsteuersatz des Nachlasses (BT-96) 0 sein."},
    {"BR-Z-07",
     "In einem Zuschlag auf Dokumentebene (BG-21) mit der Umsatzsteuerkategorie Z „Nullsatz“ "
     "(BT-102) muss der Umsatzsteuersatz des Zuschlags (BT-103) 0 sein."},
    {"BR-Z-08",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie Z „Nullsatz“ (BT-118) muss "
     "der Nettobetrag (BT-116) gleich der Summe der Nettobeträge der Positionen (BT-131) minus der "
     "Nachlässe (BT-92) plus der Zuschläge (BT-99) auf Dokumentebene mit dieser Kategorie sein."},
    {"BR-Z-09",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie Z „Nullsatz“ (BT-118) muss "
     "der Steuerbetrag (BT-117) 0 sein."},
    {"BR-Z-10",
     "Eine Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie Z „Nullsatz“ (BT-118) darf "
     "weder einen Befreiungsgrund (BT-120) noch dessen Code (BT-121) enthalten."},
    {"BR-E-01",
     "Hat eine Position (BG-25), ein Nachlass (BG-20) oder ein Zuschlag (BG-21) auf Dokumentebene "
     "die Umsatzsteuerkategorie E „steuerbefreit“ (BT-151, BT-95, BT-102), muss die "
     "Aufschlüsselung der Umsatzsteuer (BG-23) genau eine Kategorie E „steuerbefreit“ (BT-118) "
     "enthalten."},
    {"BR-E-02",
     "Hat eine Position (BG-25) die Umsatzsteuerkategorie E „steuerbefreit“ (BT-151), muss die "
     "Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die USt-IdNr. "
     "seines Steuervertreters (BT-63) enthalten."},
    {"BR-E-03",
     "Hat ein Nachlass auf Dokumentebene (BG-20) die Umsatzsteuerkategorie E „steuerbefreit“ "
     "(BT-95), muss die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) "
     "oder die USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-E-04",
     "Hat ein Zuschlag auf Dokumentebene (BG-21) die Umsatzsteuerkategorie E „steuerbefreit“ "
     "(BT-102), muss die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) "
     "oder die USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-E-05",
     "In einer Position (BG-25) mit der Umsatzsteuerkategorie E „steuerbefreit“ (BT-151) muss der "
     "Umsatzsteuersatz der Position (BT-152) 0 sein."},
    {"BR-E-06",
     "In einem Nachlass auf Dokumentebene (BG-20) mit der Umsatzsteuerkategorie E „steuerbefreit“ "
     "(BT-95) muss der Umsatzsteuersatz des Nachlasses (BT-96) 0 sein."},
    {"BR-E-07",
     "In einem Zuschlag auf Dokumentebene (BG-21) mit der Umsatzsteuerkategorie E „steuerbefreit“ "
     "(BT-102) muss der Umsatzsteuersatz des Zuschlags (BT-103) 0 sein."},
    {"BR-E-08",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie E „steuerbefreit“ (BT-118) "
     "muss der Nettobetrag (BT-116) gleich der Summe der Nettobeträge der Positionen (BT-131) "
     "minus der Nachlässe (BT-92) plus der Zuschläge (BT-99) auf Dokumentebene mit dieser "
     "Kategorie sein."},
    {"BR-E-09",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie E „steuerbefreit“ (BT-118) "
     "muss der Steuerbetrag (BT-117) 0 sein."},
    {"BR-E-10",
     "Eine Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie E „steuerbefreit“ (BT-118) "
     "muss einen Befreiungsgrund (BT-120) oder dessen Code (BT-121) enthalten."},
    {"BR-AE-01",
     "Hat eine Position (BG-25), ein Nachlass (BG-20) oder ein Zuschlag (BG-21) auf Dokumentebene "
     "die Umsatzsteuerkategorie AE „Umkehrung der Steuerschuld“ (BT-151, BT-95, BT-102), muss die "
     "Aufschlüsselung der Umsatzsteuer (BG-23) genau eine Kategorie AE „Umkehrung der "
     "Steuerschuld“ (BT-118) enthalten."},
    {"BR-AE-02",
     "Hat eine Position (BG-25) die Umsatzsteuerkategorie AE „Umkehrung der Steuerschuld“ "
     "(BT-151), muss die Rechnung die USt-IdNr. (BT-31) oder die Steuernummer (BT-32) des "
     "Verkäufers oder die USt-IdNr. seines Steuervertreters (BT-63) enthalten und dazu die "
     "USt-IdNr. (BT-48) oder die Registernummer (BT-47) des Erwerbers."},
    {"BR-AE-03",
     "Hat ein Nachlass auf Dokumentebene (BG-20) die Umsatzsteuerkategorie AE „Umkehrung der "
     "Steuerschuld“ (BT-95), muss die Rechnung die USt-IdNr. (BT-31) oder die Steuernummer (BT-32) "
     "des Verkäufers oder die USt-IdNr. seines Steuervertreters (BT-63) enthalten und dazu die "
     "USt-IdNr. (BT-48) oder die Registernummer (BT-47) des Erwerbers."},
    {"BR-AE-04",
     "Hat ein Zuschlag auf Dokumentebene (BG-21) die Umsatzsteuerkategorie AE „Umkehrung der "
     "Steuerschuld“ (BT-102), muss die Rechnung die USt-IdNr. (BT-31) oder die Steuernummer "
     "(BT-32) des Verkäufers oder die USt-IdNr. seines Steuervertreters (BT-63) enthalten und dazu "
     "die USt-IdNr. (BT-48) oder die Registernummer (BT-47) des Erwerbers."},
    {"BR-AE-05",
     "In einer Position (BG-25) mit der Umsatzsteuerkategorie AE „Umkehrung der Steuerschuld“ "
     "(BT-151) muss der Umsatzsteuersatz der Position (BT-152) 0 sein."},
    {"BR-AE-06",
     "In einem Nachlass auf Dokumentebene (BG-20) mit der Umsatzsteuerkategorie AE „Umkehrung der "
     "Steuerschuld“ (BT-95) muss der Umsatzsteuersatz des Nachlasses (BT-96) 0 sein."},
    {"BR-AE-07",
     "In einem Zuschlag auf Dokumentebene (BG-21) mit der Umsatzsteuerkategorie AE „Umkehrung der "
     "Steuerschuld“ (BT-102) muss der Umsatzsteuersatz des Zuschlags (BT-103) 0 sein."},
    {"BR-AE-08",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie AE „Umkehrung der "
     "Steuerschuld“ (BT-118) muss der Nettobetrag (BT-116) gleich der Summe der Nettobeträge der "
     "Positionen (BT-131) minus der Nachlässe (BT-92) plus der Zuschläge (BT-99) auf Dokumentebene "
     "mit dieser Kategorie sein."},
    {"BR-AE-09",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie AE „Umkehrung der "
     "Steuerschuld“ (BT-118) muss der Steuerbetrag (BT-117) 0 sein."},
    {"BR-AE-10",
     "Eine Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie AE „Umkehrung der "
     "Steuerschuld“ (BT-118) muss einen Befreiungsgrund (BT-120) oder dessen Code (BT-121) mit der "
     "Bedeutung „Umkehrung der Steuerschuld“ enthalten."},
    {"BR-IC-01",
     "Hat eine Position (BG-25), ein Nachlass (BG-20) oder ein Zuschlag (BG-21) auf Dokumentebene "
     "die Umsatzsteuerkategorie K „innergemeinschaftliche Lieferung“ (BT-151, BT-95, BT-102), muss "
     "die Aufschlüsselung der Umsatzsteuer (BG-23) genau eine Kategorie K „innergemeinschaftliche "
     "Lieferung“ (BT-118) enthalten."},
    {"BR-IC-02",
     "Hat eine Position (BG-25) die Umsatzsteuerkategorie K „innergemeinschaftliche Lieferung“ "
     "(BT-151), muss die Rechnung die USt-IdNr. des Verkäufers (BT-31) oder seines "
     "Steuervertreters (BT-63) und die USt-IdNr. des Erwerbers (BT-48) enthalten."},
    {"BR-IC-03",
     "Hat ein Nachlass auf Dokumentebene (BG-20) die Umsatzsteuerkategorie K "
     "„innergemeinschaftliche Lieferung“ (BT-95), muss die Rechnung die USt-IdNr. des Verkäufers "
     "(BT-31) oder seines Steuervertreters (BT-63) und die USt-IdNr. des Erwerbers (BT-48) "
     "enthalten."},
    {"BR-IC-04",
     "Hat ein Zuschlag auf Dokumentebene (BG-21) die Umsatzsteuerkategorie K "
     "„innergemeinschaftliche Lieferung“ (BT-102), muss die Rechnung die USt-IdNr. des Verkäufers "
     "(BT-31) oder seines Steuervertreters (BT-63) und die USt-IdNr. des Erwerbers (BT-48) "
     "enthalten."},
    {"BR-IC-05",
     "In einer Position (BG-25) mit der Umsatzsteuerkategorie K „innergemeinschaftliche Lieferung“ "
     "(BT-151) muss der Umsatzsteuersatz der Position (BT-152) 0 sein."},
    {"BR-IC-06",
     "In einem Nachlass auf Dokumentebene (BG-20) mit der Umsatzsteuerkategorie K "
     "„innergemeinschaftliche Lieferung“ (BT-95) muss der Umsatzsteuersatz des Nachlasses (BT-96) "
     "0 sein."},
    {"BR-IC-07",
     "In einem Zuschlag auf Dokumentebene (BG-21) mit der Umsatzsteuerkategorie K "
     "„innergemeinschaftliche Lieferung“ (BT-102) muss der Umsatzsteuersatz des Zuschlags (BT-103) "
     "0 sein."},
    {"BR-IC-08",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie K „innergemeinschaftliche "
     "Lieferung“ (BT-118) muss der Nettobetrag (BT-116) gleich der Summe der Nettobeträge der "
     "Positionen (BT-131) minus der Nachlässe (BT-92) plus der Zuschläge (BT-99) auf Dokumentebene "
     "mit dieser Kategorie sein."},
    {"BR-IC-09",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie K „innergemeinschaftliche "
     "Lieferung“ (BT-118) muss der Steuerbetrag (BT-117) 0 sein."},
    {"BR-IC-10",
     "Eine Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie K „innergemeinschaftliche "
     "Lieferung“ (BT-118) muss einen Befreiungsgrund (BT-120) oder dessen Code (BT-121) mit der "
     "Bedeutung „innergemeinschaftliche Lieferung“ enthalten."},
    {"BR-IC-11",
     "Enthält die Aufschlüsselung der Umsatzsteuer (BG-23) die Kategorie K „innergemeinschaftliche "
     "Lieferung“ (BT-118), muss das Lieferdatum (BT-72) oder der Rechnungszeitraum (BG-14) "
     "angegeben sein."},
    {"BR-IC-12",
     "Enthält die Aufschlüsselung der Umsatzsteuer (BG-23) die Kategorie K „innergemeinschaftliche "
     "Lieferung“ (BT-118), muss der Ländercode der Lieferanschrift (BT-80) angegeben sein."},
    {"BR-G-01",
     "Hat eine Position (BG-25), ein Nachlass (BG-20) oder ein Zuschlag (BG-21) auf Dokumentebene "
     "die Umsatzsteuerkategorie G „Ausfuhr außerhalb der EU“ (BT-151, BT-95, BT-102), muss die "
     "Aufschlüsselung der Umsatzsteuer (BG-23) genau eine Kategorie G „Ausfuhr außerhalb der EU“ "
     "(BT-118) enthalten."},
    {"BR-G-02",
     "Hat eine Position (BG-25) die Umsatzsteuerkategorie G „Ausfuhr außerhalb der EU“ (BT-151), "
     "muss die Rechnung die USt-IdNr. des Verkäufers (BT-31) oder seines Steuervertreters (BT-63) "
     "enthalten."},
    {"BR-G-03",
     "Hat ein Nachlass auf Dokumentebene (BG-20) die Umsatzsteuerkategorie G „Ausfuhr außerhalb "
     "der EU“ (BT-95), muss die Rechnung die USt-IdNr. des Verkäufers (BT-31) oder seines "
     "Steuervertreters (BT-63) enthalten."},
    {"BR-G-04",
     "Hat ein Zuschlag auf Dokumentebene (BG-21) die Umsatzsteuerkategorie G „Ausfuhr außerhalb "
     "der EU“ (BT-102), muss die Rechnung die USt-IdNr. des Verkäufers (BT-31) oder seines "
     "Steuervertreters (BT-63) enthalten."},
    {"BR-G-05",
     "In einer Position (BG-25) mit der Umsatzsteuerkategorie G „Ausfuhr außerhalb der EU“ "
     "(BT-151) muss der Umsatzsteuersatz der Position (BT-152) 0 sein."},
    {"BR-G-06",
     "In einem Nachlass auf Dokumentebene (BG-20) mit der Umsatzsteuerkategorie G „Ausfuhr "
     "außerhalb der EU“ (BT-95) muss der Umsatzsteuersatz des Nachlasses (BT-96) 0 sein."},
    {"BR-G-07",
     "In einem Zuschlag auf Dokumentebene (BG-21) mit der Umsatzsteuerkategorie G „Ausfuhr "
     "außerhalb der EU“ (BT-102) muss der Umsatzsteuersatz des Zuschlags (BT-103) 0 sein."},
    {"BR-G-08",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie G „Ausfuhr außerhalb der "
     "EU“ (BT-118) muss der Nettobetrag (BT-116) gleich der Summe der Nettobeträge der Positionen "
     "(BT-131) minus der Nachlässe (BT-92) plus der Zuschläge (BT-99) auf Dokumentebene mit dieser "
     "Kategorie sein."},
    {"BR-G-09",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie G „Ausfuhr außerhalb der "
     "EU“ (BT-118) muss der Steuerbetrag (BT-117) 0 sein."},
    {"BR-G-10",
     "Eine Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie G „Ausfuhr außerhalb der EU“ "
     "(BT-118) muss einen Befreiungsgrund (BT-120) oder dessen Code (BT-121) mit der Bedeutung "
     "„Ausfuhr außerhalb der EU“ enthalten."},
    {"BR-O-01",
     "Hat eine Position (BG-25), ein Nachlass (BG-20) oder ein Zuschlag (BG-21) auf Dokumentebene "
     "die Umsatzsteuerkategorie O „nicht steuerbar“ (BT-151, BT-95, BT-102), muss die "
     "Aufschlüsselung der Umsatzsteuer (BG-23) genau eine Kategorie O „nicht steuerbar“ (BT-118) "
     "enthalten."},
    {"BR-O-02",
     "Hat eine Position (BG-25) die Umsatzsteuerkategorie O „nicht steuerbar“ (BT-151), darf die "
     "Rechnung keine USt-IdNr. des Verkäufers (BT-31), seines Steuervertreters (BT-63) oder des "
     "Erwerbers (BT-48) enthalten."},
    {"BR-O-03",
     "Hat ein Nachlass auf Dokumentebene (BG-20) die Umsatzsteuerkategorie O „nicht steuerbar“ "
     "(BT-95), darf die Rechnung keine USt-IdNr. des Verkäufers (BT-31), seines Steuervertreters "
     "(BT-63) oder des Erwerbers (BT-48) enthalten."},
    {"BR-O-04",
     "Hat ein Zuschlag auf Dokumentebene (BG-21) die Umsatzsteuerkategorie O „nicht steuerbar“ "
     "(BT-102), darf die Rechnung keine USt-IdNr. des Verkäufers (BT-31), seines Steuervertreters "
     "(BT-63) oder des Erwerbers (BT-48) enthalten."},
    {"BR-O-05",
     "Eine Position (BG-25) mit der Umsatzsteuerkategorie O „nicht steuerbar“ (BT-151) darf keinen "
     "Umsatzsteuersatz (BT-152) angeben."},
    {"BR-O-06",
     "Ein Nachlass auf Dokumentebene (BG-20) mit der Umsatzsteuerkategorie O „nicht steuerbar“ "
     "(BT-95) darf keinen Umsatzsteuersatz (BT-96) angeben."},
    {"BR-O-07",
     "Ein Zuschlag auf Dokumentebene (BG-21) mit der Umsatzsteuerkategorie O „nicht steuerbar“ "
     "(BT-102) darf keinen Umsatzsteuersatz (BT-103) angeben."},
    {"BR-O-08",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie O „nicht steuerbar“ "
     "(BT-118) muss der Nettobetrag (BT-116) gleich der Summe der Nettobeträge der Positionen "
     "(BT-131) minus der Nachlässe (BT-92) plus der Zuschläge (BT-99) auf Dokumentebene mit dieser "
     "Kategorie sein."},
    {"BR-O-09",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie O „nicht steuerbar“ "
     "(BT-118) muss der Steuerbetrag (BT-117) 0 sein."},
    {"BR-O-10",
     "Eine Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie O „nicht steuerbar“ (BT-118) "
     "muss einen Befreiungsgrund (BT-120) oder dessen Code (BT-121) mit der Bedeutung „nicht "
     "steuerbar“ enthalten."},
    {"BR-O-11",
     "Enthält die Aufschlüsselung der Umsatzsteuer (BG-23) die Kategorie O „nicht steuerbar“ "
     "(BT-118), darf es keine weitere Aufschlüsselung (BG-23) geben."},
    {"BR-O-12",
     "Enthält die Aufschlüsselung der Umsatzsteuer (BG-23) die Kategorie O „nicht steuerbar“ "
     "(BT-118), darf keine Position (BG-25) eine andere Kategorie (BT-151) haben."},
    {"BR-O-13",
     "Enthält die Aufschlüsselung der Umsatzsteuer (BG-23) die Kategorie O „nicht steuerbar“ "
     "(BT-118), darf kein Nachlass auf Dokumentebene (BG-20) eine andere Kategorie (BT-95) haben."},
    {"BR-O-14",
     "Enthält die Aufschlüsselung der Umsatzsteuer (BG-23) die Kategorie O „nicht steuerbar“ "
     "(BT-118), darf kein Zuschlag auf Dokumentebene (BG-21) eine andere Kategorie (BT-102) "
     "haben."},
    {"BR-AF-01",
     "Hat eine Position (BG-25), ein Nachlass (BG-20) oder ein Zuschlag (BG-21) auf Dokumentebene "
     "die Umsatzsteuerkategorie L „IGIC“ (BT-151, BT-95, BT-102), muss die Aufschlüsselung der "
     "Umsatzsteuer (BG-23) mindestens eine Kategorie L „IGIC“ (BT-118) enthalten."},
    {"BR-AF-02",
     "Hat eine Position (BG-25) die Umsatzsteuerkategorie L „IGIC“ (BT-151), muss die Rechnung die "
     "USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die USt-IdNr. seines "
     "Steuervertreters (BT-63) enthalten."},
    {"BR-AF-03",
     "Hat ein Nachlass auf Dokumentebene (BG-20) die Umsatzsteuerkategorie L „IGIC“ (BT-95), muss "
     "die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die "
     "USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-AF-04",
     "Hat ein Zuschlag auf Dokumentebene (BG-21) die Umsatzsteuerkategorie L „IGIC“ (BT-102), muss "
     "die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die "
     "USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-AF-05",
     "In einer Position (BG-25) mit der Umsatzsteuerkategorie L „IGIC“ (BT-151) muss der "
     "Umsatzsteuersatz der Position (BT-152) 0 oder größer sein."},
    {"BR-AF-06",
     "In einem Nachlass auf Dokumentebene (BG-20) mit der Umsatzsteuerkategorie L „IGIC“ (BT-95) "
     "muss der Umsatzsteuersatz des Nachlasses (BT-96) 0 oder größer sein."},
    {"BR-AF-07",
     "In einem Zuschlag auf Dokumentebene (BG-21) mit der Umsatzsteuerkategorie L „IGIC“ (BT-102) "
     "muss der Umsatzsteuersatz des Zuschlags (BT-103) 0 oder größer sein."},
    {"BR-AF-08",
     "Für jeden Steuersatz (BT-119) der Kategorie L „IGIC“ (BT-118) muss der Nettobetrag der "
     "Aufschlüsselung (BT-116) gleich der Summe der Nettobeträge der Positionen (BT-131) plus der "
     "Zuschläge (BT-99) minus der Nachlässe (BT-92) auf Dokumentebene mit dieser Kategorie und "
     "diesem Satz sein."},
    {"BR-AF-09",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie L „IGIC“ (BT-118) muss der "
     "Steuerbetrag (BT-117) gleich dem Nettobetrag (BT-116) mal dem Steuersatz (BT-119) sein."},
    {"BR-AF-10",
     "Eine Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie L „IGIC“ (BT-118) darf weder "
     "einen Befreiungsgrund (BT-120) noch dessen Code (BT-121) enthalten."},
    {"BR-AG-01",
     "Hat eine Position (BG-25), ein Nachlass (BG-20) oder ein Zuschlag (BG-21) auf Dokumentebene "
     "die Umsatzsteuerkategorie M „IPSI“ (BT-151, BT-95, BT-102), muss die Aufschlüsselung der "
     "Umsatzsteuer (BG-23) mindestens eine Kategorie M „IPSI“ (BT-118) enthalten."},
    {"BR-AG-02",
     "Hat eine Position (BG-25) die Umsatzsteuerkategorie M „IPSI“ (BT-151), muss die Rechnung die "
     "USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die USt-IdNr. seines "
     "Steuervertreters (BT-63) enthalten."},
    {"BR-AG-03",
     "Hat ein Nachlass auf Dokumentebene (BG-20) die Umsatzsteuerkategorie M „IPSI“ (BT-95), muss "
     "die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die "
     "USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-AG-04",
     "Hat ein Zuschlag auf Dokumentebene (BG-21) die Umsatzsteuerkategorie M „IPSI“ (BT-102), muss "
     "die Rechnung die USt-IdNr. des Verkäufers (BT-31), seine Steuernummer (BT-32) oder die "
     "USt-IdNr. seines Steuervertreters (BT-63) enthalten."},
    {"BR-AG-05",
     "In einer Position (BG-25) mit der Umsatzsteuerkategorie M „IPSI“ (BT-151) muss der "
     "Umsatzsteuersatz der Position (BT-152) 0 oder größer sein."},
    {"BR-AG-06",
     "In einem Nachlass auf Dokumentebene (BG-20) mit der Umsatzsteuerkategorie M „IPSI“ (BT-95) "
     "muss der Umsatzsteuersatz des Nachlasses (BT-96) 0 oder größer sein."},
    {"BR-AG-07",
     "In einem Zuschlag auf Dokumentebene (BG-21) mit der Umsatzsteuerkategorie M „IPSI“ (BT-102) "
     "muss der Umsatzsteuersatz des Zuschlags (BT-103) 0 oder größer sein."},
    {"BR-AG-08",
     "Für jeden Steuersatz (BT-119) der Kategorie M „IPSI“ (BT-118) muss der Nettobetrag der "
     "Aufschlüsselung (BT-116) gleich der Summe der Nettobeträge der Positionen (BT-131) plus der "
     "Zuschläge (BT-99) minus der Nachlässe (BT-92) auf Dokumentebene mit dieser Kategorie und "
     "diesem Satz sein."},
    {"BR-AG-09",
     "In der Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie M „IPSI“ (BT-118) muss der "
     "Steuerbetrag (BT-117) gleich dem Nettobetrag (BT-116) mal dem Steuersatz (BT-119) sein."},
    {"BR-AG-10",
     "Eine Aufschlüsselung der Umsatzsteuer (BG-23) mit der Kategorie M „IPSI“ (BT-118) darf weder "
     "einen Befreiungsgrund (BT-120) noch dessen Code (BT-121) enthalten."},
    // XRechnung
    {"BR-DE-1", "Die Rechnung muss Zahlungsanweisungen (BG-16) enthalten."},
    {"BR-DE-2", "Der Kontakt des Verkäufers (BG-6) muss angegeben sein."},
    {"BR-DE-3", "Der Ort des Verkäufers (BT-37) muss angegeben sein."},
    {"BR-DE-4", "Die Postleitzahl des Verkäufers (BT-38) muss angegeben sein."},
    {"BR-DE-5", "Der Ansprechpartner des Verkäufers (BT-41) muss angegeben sein."},
    {"BR-DE-6",
     "Die Telefonnummer des Ansprechpartners des Verkäufers (BT-42) muss angegeben sein."},
    {"BR-DE-7",
     "Die E-Mail-Adresse des Ansprechpartners des Verkäufers (BT-43) muss angegeben sein."},
    {"BR-DE-8", "Der Ort des Erwerbers (BT-52) muss angegeben sein."},
    {"BR-DE-9", "Die Postleitzahl des Erwerbers (BT-53) muss angegeben sein."},
    {"BR-DE-10", "Eine Lieferanschrift (BG-15) muss den Ort (BT-77) enthalten."},
    {"BR-DE-11", "Eine Lieferanschrift (BG-15) muss die Postleitzahl (BT-78) enthalten."},
    {"BR-DE-14", "Jede Aufschlüsselung der Umsatzsteuer muss den Steuersatz (BT-119) angeben."},
    {"BR-DE-15", "Die Käuferreferenz (BT-10), etwa die Leitweg-ID, muss angegeben sein."},
    {"BR-DE-16",
     "Bei den Umsatzsteuerkategorien S, Z, E, AE, K, G, L oder M muss die USt-IdNr. (BT-31) oder "
     "die Steuernummer (BT-32) des Verkäufers oder sein Steuervertreter (BG-11) angegeben sein."},
    {"BR-DE-17",
     "Der Code der Rechnungsart (BT-3) soll einer von 326, 380, 381, 384, 389, 875, 876 oder 877 "
     "sein."},
    {"BR-DE-18",
     "Skonto in den Zahlungsbedingungen (BT-20) muss in der Form #SKONTO#TAGE=n#PROZENT=n.nn# "
     "stehen (optional #BASISBETRAG=n#), in Großbuchstaben, ohne zusätzliche Leerzeichen, jede "
     "Angabe mit einem Zeilenumbruch abgeschlossen."},
    {"BR-DE-19",
     "Bei einer SEPA-Überweisung (Code 58 in BT-81) soll die Kontokennung (BT-84) eine gültige "
     "IBAN sein."},
    {"BR-DE-20",
     "Bei einer SEPA-Lastschrift (Code 59 in BT-81) soll das belastete Konto (BT-91) eine gültige "
     "IBAN sein."},
    {"BR-DE-21", "Die Spezifikationskennung (BT-24) soll die Kennung von XRechnung sein."},
    {"BR-DE-22", "Die Dateinamen der Anhänge (BT-125-2) müssen verschieden sein."},
    {"BR-DE-23-a",
     "Bei einer Überweisung (Code 30 oder 58 in BT-81) müssen die Überweisungsangaben (BG-17) "
     "angegeben sein."},
    {"BR-DE-23-b",
     "Bei einer Überweisung (Code 30 oder 58 in BT-81) dürfen weder Kartenangaben (BG-18) noch "
     "Lastschriftangaben (BG-19) angegeben sein."},
    {"BR-DE-24-a",
     "Bei einer Kartenzahlung (Code 48, 54 oder 55 in BT-81) müssen genau einmal Kartenangaben "
     "(BG-18) angegeben sein."},
    {"BR-DE-24-b",
     "Bei einer Kartenzahlung (Code 48, 54 oder 55 in BT-81) dürfen weder Überweisungsangaben "
     "(BG-17) noch Lastschriftangaben (BG-19) angegeben sein."},
    {"BR-DE-25-a",
     "Bei einer Lastschrift (Code 59 in BT-81) müssen genau einmal Lastschriftangaben (BG-19) "
     "angegeben sein."},
    {"BR-DE-25-b",
     "Bei einer Lastschrift (Code 59 in BT-81) dürfen weder Überweisungsangaben (BG-17) noch "
     "Kartenangaben (BG-18) angegeben sein."},
    {"BR-DE-26",
     "Bei einer korrigierten Rechnung (Code 384 in BT-3) soll mindestens ein Verweis auf eine "
     "vorausgegangene Rechnung (BG-3) angegeben sein."},
    {"BR-DE-27",
     "Die Telefonnummer des Ansprechpartners (BT-42) soll mindestens drei Ziffern enthalten."},
    {"BR-DE-28",
     "Die E-Mail-Adresse des Ansprechpartners (BT-43) soll genau ein @ enthalten, mit mindestens "
     "zwei Zeichen davor und danach, ohne Leerzeichen oder Punkt direkt daneben und ohne Punkt am "
     "Anfang oder Ende."},
    {"BR-DE-30", "Bei einer Lastschrift (BG-19) muss die Gläubiger-ID (BT-90) angegeben sein."},
    {"BR-DE-31", "Bei einer Lastschrift (BG-19) muss das belastete Konto (BT-91) angegeben sein."},
    {"BR-DE-TMP-32",
     "Die Rechnung soll den Zeitpunkt der Lieferung oder Leistung angeben: ein Lieferdatum "
     "(BT-72), einen Rechnungszeitraum (BG-14) oder an jeder Position einen Zeitraum (BG-26)."},
    {"BR-TMP-2",
     "Der Ort eines externen Dokuments (BT-124) muss eine absolute URL mit gültigem Schema sein."},
    {"BR-TMP-3",
     "Ist die Basismenge des Preises (BT-149) bei Brutto- und Nettopreis angegeben, müssen beide "
     "gleich sein; ist die Einheit (BT-150) beim Nettopreis angegeben, muss sie beim Bruttopreis "
     "gleich angegeben sein."},
    {"BR-DEX-01",
     "Ein Anhang (BT-125) hat einen nicht zulässigen MIME-Code; in einer Extension ist außer den "
     "zulässigen auch application/xml erlaubt."},
    {"BR-DEX-02",
     "Der Nettobetrag einer Position oder Unterposition (BT-131) soll gleich der Summe der "
     "Nettobeträge ihrer direkten Unterpositionen (BG-DEX-01) sein."},
    {"BR-DEX-03",
     "Jede Unterposition (BG-DEX-01) muss genau eine Angabe zur Umsatzsteuer (BG-DEX-06) "
     "enthalten."},
    {"BR-DEX-04", "Das Schema einer Kennung muss ein Code der ISO 6523 ICD-Liste sein."},
    {"BR-DEX-05", "Das Schema einer Kennung muss ein Code der ISO 6523 ICD-Liste sein."},
    {"BR-DEX-06", "Das Schema einer Kennung muss ein Code der ISO 6523 ICD-Liste sein."},
    {"BR-DEX-07", "Das Schema einer elektronischen Adresse muss ein Code der EAS-Liste sein."},
    {"BR-DEX-08",
     "Das Schema der Kennung des Lieferorts muss ein Code der ISO 6523 ICD-Liste sein."},
    {"BR-DEX-09",
     "Der fällige Betrag (BT-115) muss gleich dem Gesamtbetrag mit Umsatzsteuer (BT-112) minus dem "
     "gezahlten Betrag (BT-113) plus dem Rundungsbetrag (BT-114) plus der Summe der Zahlungen "
     "Dritter (BT-DEX-002) sein."},
    {"BR-DEX-10", "Eine Zahlung Dritter (BG-DEX-09) muss ihre Art (BT-DEX-001) angeben."},
    {"BR-DEX-11", "Eine Zahlung Dritter (BG-DEX-09) muss ihren Betrag (BT-DEX-002) angeben."},
    {"BR-DEX-12", "Eine Zahlung Dritter (BG-DEX-09) muss ihre Beschreibung (BT-DEX-003) angeben."},
    {"BR-DEX-13",
     "Der Betrag einer Zahlung Dritter (BT-DEX-002) darf höchstens zwei Nachkommastellen haben."},
    {"BR-DEX-14",
     "Die Währung des Betrags einer Zahlung Dritter (BT-DEX-002) muss die Währung der Rechnung "
     "(BT-5) sein."},
    {"BR-DEX-15",
     "Die CII-Datei verwendet wohl Unterpositionen; diese unterstützt XRechnung nicht."},
    {"BR-DE-CVD-01", "Die Vertragsnummer (BT-12) muss angegeben sein."},
    {"BR-DE-CVD-02", "Die Kennung der Ausschreibung oder des Loses (BT-17) muss angegeben sein."},
    {"BR-DE-CVD-03",
     "Mindestens eine Position (BG-25) muss eine Klassifizierungskennung (BT-158) mit dem Schema "
     "„CVD“ und eine Eigenschaft mit dem Namen „cva“ (BT-160) enthalten."},
    {"BR-DE-CVD-04",
     "Eine Klassifizierungskennung (BT-158) mit dem Schema „CVD“ muss eine zulässige "
     "Fahrzeugkategorie sein."},
    {"BR-DE-CVD-05",
     "Hat eine Eigenschaft des Artikels (BG-32) den Namen „cva“ (BT-160), muss ihr Wert (BT-161) "
     "ein zulässiger Wert sein."},
    {"BR-DE-CVD-06-a",
     "Hat eine Position eine Klassifizierungskennung (BT-158) mit dem Schema „CVD“, muss sie genau "
     "eine Eigenschaft mit dem Namen „cva“ (BT-160) enthalten."},
    {"BR-DE-CVD-06-b",
     "Hat eine Position eine Eigenschaft mit dem Namen „cva“ (BT-160), muss sie genau eine "
     "Klassifizierungskennung (BT-158) mit dem Schema „CVD“ enthalten."},
    {"BR-TMP-CVD-01",
     "Das Schema der Klassifizierungskennung des Artikels (BT-158-1) muss ein Code aus UNTDID 7143 "
     "sein."},
    // PEPPOL rules XRechnung applies
    {"PEPPOL-EN16931-R001", "Die Prozesskennung (BT-23) muss angegeben sein."},
    {"PEPPOL-EN16931-R005",
     "Ist eine Steuerwährung (BT-6) angegeben, muss sie sich von der Rechnungswährung (BT-5) "
     "unterscheiden."},
    {"PEPPOL-EN16931-R008", "Die Rechnung darf keine leeren Elemente enthalten."},
    {"PEPPOL-EN16931-R010", "Die elektronische Adresse des Erwerbers (BT-49) muss angegeben sein."},
    {"PEPPOL-EN16931-R020",
     "Die elektronische Adresse des Verkäufers (BT-34) muss angegeben sein."},
    {"PEPPOL-EN16931-R040",
     "Sind Grundbetrag und Prozentsatz eines Nachlasses oder Zuschlags angegeben, muss sein Betrag "
     "gleich Grundbetrag mal Prozentsatz durch 100 sein."},
    {"PEPPOL-EN16931-R041",
     "Ist der Prozentsatz eines Nachlasses oder Zuschlags angegeben, muss auch sein Grundbetrag "
     "angegeben sein."},
    {"PEPPOL-EN16931-R042",
     "Ist der Grundbetrag eines Nachlasses oder Zuschlags angegeben, muss auch sein Prozentsatz "
     "angegeben sein."},
    {"PEPPOL-EN16931-R043",
     "Die Kennzeichnung als Nachlass oder Zuschlag (ChargeIndicator) muss „true“ oder „false“ "
     "sein."},
    {"PEPPOL-EN16931-R043-1",
     "Die Kennzeichnung als Nachlass oder Zuschlag (ChargeIndicator) muss „true“ oder „false“ "
     "sein."},
    {"PEPPOL-EN16931-R043-2",
     "Die Kennzeichnung als Nachlass oder Zuschlag (ChargeIndicator) muss „true“ oder „false“ "
     "sein."},
    {"PEPPOL-EN16931-R044",
     "Ein Zuschlag auf den Preis ist nicht erlaubt: ChargeIndicator am Preis muss „false“ sein."},
    {"PEPPOL-EN16931-R046",
     "Ist ein Bruttopreis (BT-148) angegeben, muss der Nettopreis (BT-146) gleich Bruttopreis "
     "minus Preisnachlass (BT-147) sein."},
    {"PEPPOL-EN16931-R053",
     "Höchstens ein Umsatzsteuerbetrag (BT-110) darf in der Rechnungswährung angegeben sein."},
    {"PEPPOL-EN16931-R054",
     "Ist eine Steuerwährung (BT-6) angegeben, muss genau ein Umsatzsteuerbetrag (BT-111) in "
     "dieser Währung angegeben sein."},
    {"PEPPOL-EN16931-R055",
     "Der Umsatzsteuerbetrag (BT-110) und der Umsatzsteuerbetrag in der Steuerwährung (BT-111) "
     "müssen dasselbe Vorzeichen haben."},
    {"PEPPOL-EN16931-R061",
     "Bei einer Lastschrift muss die Mandatsreferenz (BT-89) angegeben sein."},
    {"PEPPOL-EN16931-R101",
     "Ein Dokumentverweis an einer Position darf nur ihre Objektkennung (BT-128, Typ 130) "
     "angeben."},
    {"PEPPOL-EN16931-R110",
     "Der Beginn des Zeitraums einer Position (BT-134) muss im Rechnungszeitraum (BG-14) liegen."},
    {"PEPPOL-EN16931-R111",
     "Das Ende des Zeitraums einer Position (BT-135) muss im Rechnungszeitraum (BG-14) liegen."},
    {"PEPPOL-EN16931-R120",
     "Der Nettobetrag der Position (BT-131) muss gleich Menge (BT-129) mal Nettopreis (BT-146) "
     "durch Basismenge (BT-149) plus Zuschläge (BT-141) minus Nachlässe (BT-136) der Position "
     "sein."},
    {"PEPPOL-EN16931-R121", "Die Basismenge des Preises (BT-149) muss größer als null sein."},
    {"PEPPOL-EN16931-R130",
     "Die Einheit der Basismenge (BT-150) muss die Einheit der Menge (BT-130) sein."},
    // Syntax-binding rules no pattern fits
    {"UBL-CR-001", "Erweiterungen (UBLExtensions) sollen nicht vorhanden sein."},
    {"UBL-CR-002", "Element „UBLVersionID“ soll nicht vorhanden sein oder „2.1“ lauten."},
    {"UBL-CR-660", "Attribut „listID“ an „Country/IdentificationCode“ soll nicht vorhanden sein."},
    {"UBL-CR-663", "Attribut „unitCodeListID“ soll nicht vorhanden sein."},
    {"UBL-CR-665",
     "Attribut „schemeID“ an „AdditionalDocumentReference/ID“ soll nur beim Dokumenttyp 130 "
     "(DocumentTypeCode) vorhanden sein."},
    {"UBL-CR-666",
     "Ein Dokumentverweis (AdditionalDocumentReference) darf nicht zugleich die Objektkennung "
     "(BT-18) und einen Anhang enthalten."},
    {"UBL-CR-673",
     "Ein Dokumentverweis (AdditionalDocumentReference) darf nicht zugleich die Objektkennung "
     "(BT-18) und eine Beschreibung enthalten."},
    {"UBL-DT-01", "Beträge dürfen höchstens zwei Nachkommastellen haben."},
    {"UBL-DT-06", "Ein Binärobjekt muss das Attribut „mimeCode“ haben."},
    {"UBL-DT-07", "Ein Binärobjekt muss das Attribut „filename“ haben."},
    {"UBL-DT-08", "Attribut „schemeName“ soll nicht vorhanden sein."},
    {"UBL-DT-09", "Attribut „schemeAgencyName“ soll nicht vorhanden sein."},
    {"UBL-DT-10", "Attribut „schemeDataURI“ soll nicht vorhanden sein."},
    {"UBL-DT-11", "Attribut „schemeURI“ soll nicht vorhanden sein."},
    {"UBL-DT-12", "Attribut „format“ soll nicht vorhanden sein."},
    {"UBL-DT-13", "Attribut „unitCodeListIdentifier“ soll nicht vorhanden sein."},
    {"UBL-DT-14", "Attribut „unitCodeListAgencyIdentifier“ soll nicht vorhanden sein."},
    {"UBL-DT-15", "Attribut „unitCodeListAgencyName“ soll nicht vorhanden sein."},
    {"UBL-DT-16", "Attribut „listAgencyName“ soll nicht vorhanden sein."},
    {"UBL-DT-17", "Attribut „listName“ soll nicht vorhanden sein."},
    {"UBL-DT-18", "Attribut „name“ soll nicht vorhanden sein."},
    {"UBL-DT-19", "Attribut „languageID“ soll nicht vorhanden sein."},
    {"UBL-DT-20", "Attribut „listURI“ soll nicht vorhanden sein."},
    {"UBL-DT-21", "Attribut „listSchemeURI“ soll nicht vorhanden sein."},
    {"UBL-DT-22", "Attribut „languageLocaleID“ soll nicht vorhanden sein."},
    {"UBL-DT-23", "Attribut „uri“ soll nicht vorhanden sein."},
    {"UBL-DT-24", "Attribut „currencyCodeListVersionID“ soll nicht vorhanden sein."},
    {"UBL-DT-25", "Attribut „characterSetCode“ soll nicht vorhanden sein."},
    {"UBL-DT-26", "Attribut „encodingCode“ soll nicht vorhanden sein."},
    {"UBL-DT-27", "Attribut „schemeAgencyID“ soll nicht vorhanden sein."},
    {"UBL-DT-28", "Attribut „listAgencyID“ soll nicht vorhanden sein."},
    {"UBL-SR-07",
     "Ein Verweis auf eine vorausgegangene Rechnung (BG-3) muss deren Nummer (BT-25) enthalten."},
    {"UBL-SR-19", "Der Name des Zahlungsempfängers (BT-59) darf höchstens einmal vorkommen."},
    {"UBL-SR-20", "Die Kennung des Zahlungsempfängers (BT-60) darf höchstens einmal vorkommen."},
    {"UBL-SR-21",
     "Die Registernummer des Zahlungsempfängers (BT-61) darf höchstens einmal vorkommen."},
    {"UBL-SR-22", "Der Name des Steuervertreters (BT-62) darf höchstens einmal vorkommen."},
    {"UBL-SR-23", "Die USt-IdNr. des Steuervertreters (BT-63) darf höchstens einmal vorkommen."},
    {"UBL-SR-43",
     "Das Schema der Kennung eines Dokumentverweises darf nur bei der Objektkennung (Dokumenttyp "
     "130 oder 50) angegeben sein."},
    {"UBL-SR-44",
     "Die Rechnung darf nur einen Verwendungszweck (BT-83, PaymentID) haben; er darf bei mehreren "
     "Zahlungsarten wiederholt werden."},
    {"UBL-SR-47", "Mehrere Codes der Zahlungsart (BT-81) müssen gleich sein."},
    {"UBL-SR-48",
     "Jede Position muss genau eine Umsatzsteuerkategorie (ClassifiedTaxCategory) haben."},
    {"UBL-SR-51", "Eine Anschrift darf höchstens eine dritte Zeile (AddressLine) haben."},
    {"UBL-SR-53",
     "Ist ein Steuerschema (PartyTaxScheme/TaxScheme/ID) angegeben, muss auch die Kennung "
     "(CompanyID) angegeben sein."},
    {"UBL-SR-54", "Die Rechnung darf höchstens eine Zahlungskarte (BG-18) enthalten."},
    {"UBL-SR-55", "Die Rechnung darf höchstens ein Lastschriftmandat (BG-19) enthalten."},
    {"UBL-SR-56",
     "Die Rechnung darf höchstens eine Kennung des Ausschreibungsdokuments (BT-17) enthalten."},
    {"CII-DT-037", "Element „TypeCode“ der Steuer muss „VAT“ lauten."},
    {"CII-DT-097", "Ein Datum mit dem Format 102 muss die Form JJJJMMTT haben."},
    {"CII-SR-046",
     "Ist eine globale Kennung (GlobalID) angegeben, muss ihr Attribut „schemeID“ vorhanden sein."},
    {"CII-SR-119", "Am Preis sollen nur Nachlässe angegeben sein."},
    {"CII-SR-449", "Der Lieferort soll nur eine Kennung haben: ID oder GlobalID."},
    {"CII-SR-450", "Der Erwerber soll nur eine Kennung haben: ID oder GlobalID."},
    {"CII-SR-451", "Der Zahlungsempfänger soll nur eine Kennung haben: ID oder GlobalID."},
    {"CII-SR-453",
     "Element „Description“ in „SpecifiedTradePaymentTerms“ darf höchstens einmal vorkommen."},
    {"CII-SR-457",
     "Element „IssuerAssignedID“ mit dem Dokumenttyp 50 darf höchstens einmal vorkommen."},
    {"CII-SR-458",
     "Element „IssuerAssignedID“ mit dem Dokumenttyp 130 darf höchstens einmal vorkommen."},
    {"CII-SR-463",
     "Jeder Nachlass oder Zuschlag (BG-20, BG-21) muss die Kennzeichnung „ChargeIndicator“ "
     "enthalten."},
    {"CII-SR-465", "Der Ansprechpartner des Verkäufers (BT-41) darf höchstens einmal vorkommen."},
    {"CII-SR-466", "Der Ansprechpartner des Erwerbers (BT-56) darf höchstens einmal vorkommen."},
    {"CII-SR-467", "Alle Codes der Zahlungsart (BT-81) müssen gleich sein."},
    {"CII-SR-468", "Alle Texte zur Zahlungsart (BT-82) müssen gleich sein."},
    {"CII-SR-469", "Der Verwendungszweck (BT-83) darf höchstens einmal vorkommen."},
    {"CII-SR-470",
     "Als Kontokennung (BT-84) darf nur die IBAN oder eine eigene Kennung angegeben sein."},
    {"CII-SR-471",
     "Jeder Nachlass oder Zuschlag (BG-20, BG-21) muss eine Umsatzsteuerkategorie (BT-95) "
     "enthalten."},
    {"CII-SR-472",
     "Jeder Nachlass oder Zuschlag (BG-20, BG-21) soll einen Umsatzsteuersatz (BT-96) enthalten."},
    {"CII-SR-474", "Eine Position darf höchstens einen Dokumentverweis mit dem Typ 130 enthalten."},
    {"CII-SR-475",
     "Der Name eines Anhangs (BT-123) darf je Dokumentverweis mit dem Typ 916 höchstens einmal "
     "vorkommen."},
    {"CII-SR-476",
     "Der Anhang (BT-125) darf je Dokumentverweis mit dem Typ 916 höchstens einmal vorkommen."},
};

bool StartsLower(std::string_view word) {
    return !word.empty() && word[0] >= 'a' && word[0] <= 'z';
}

// "Element „SellerTradeParty“", "Attribut „schemeID“" by the official name's case.
std::string ElementOrAttribute(std::string name) {
    if (!name.empty() && name[0] == '@') return "Attribut „" + name.substr(1) + "“";
    return (StartsLower(name) ? "Attribut „" : "Element „") + name + "“";
}

// UBL's rules name an element by the names of its path, blank-separated ("AccountingSupplierParty
// Party MarkCareIndicator"), an attribute last in lower case ("CreditNoteTypeCode listID"). ""
// when the words are no such path.
std::string UblPath(std::string words) {
    static const std::regex scheme(R"( scheme identifier$)");
    words = std::regex_replace(words, scheme, " schemeID");
    std::replace(words.begin(), words.end(), '/', ' ');
    static const std::regex path(
        R"(^[A-Z][A-Za-z0-9]*( [A-Z][A-Za-z0-9]*)*( [a-z][A-Za-z0-9]*)?$)");
    if (!std::regex_match(words, path)) return "";
    std::string attribute;
    const size_t last = words.rfind(' ');
    if (last != std::string::npos && StartsLower(std::string_view(words).substr(last + 1))) {
        attribute = words.substr(last + 1);
        words.erase(last);
    }
    std::replace(words.begin(), words.end(), ' ', '/');
    return attribute.empty() ? "Element „" + words + "“"
                             : "Attribut „" + attribute + "“ an „" + words + "“";
}

// The German of a syntax-binding rule by its official text's pattern; "" when none fits.
std::string SyntaxText(std::string_view official) {
    static const std::regex prefix(R"(^\s*\[[^\]]*\]\s*-?\s*)"), blanks(R"(\s+)"), end(R"(\s+$)");
    std::string text = std::regex_replace(std::string(official), prefix, "");
    text = std::regex_replace(std::regex_replace(text, blanks, " "), end, "");
    std::smatch m;
    static const std::regex ubl_not(
        R"(^A UBL (?:invoice|credit note) (should|shall) not include (?:the |an? )?(.+?)\.?$)");
    if (std::regex_match(text, m, ubl_not)) {
        const std::string named = UblPath(m[2]);
        if (named.empty()) return "";
        return named +
               (m[1] == "should" ? " soll nicht vorhanden sein." : " darf nicht vorhanden sein.");
    }
    static const std::regex not_present(R"(^(@?\w+) ?should not be present\.?$)");
    if (std::regex_match(text, m, not_present))
        return ElementOrAttribute(m[1]) + " soll nicht vorhanden sein.";
    static const std::regex not_used(R"(^(@?\w+) shall not be used\.?$)");
    if (std::regex_match(text, m, not_used))
        return ElementOrAttribute(m[1]) + " darf nicht verwendet werden.";
    static const std::regex once(R"(^(\w+) (?:should|shall) exist maximum once\.?$)");
    if (std::regex_match(text, m, once))
        return ElementOrAttribute(m[1]) + " darf höchstens einmal vorkommen.";
    static const std::regex once_of(R"(^(\w+) of (\w+) (?:should|shall) exist maximum once\.?$)");
    if (std::regex_match(text, m, once_of))
        return ElementOrAttribute(m[1]) + " darf in „" + m[2].str() +
               "“ höchstens einmal vorkommen.";
    static const std::regex once_in(R"(^(\w+) (\w+) (?:should|shall) exist maximum once\.?$)");
    if (std::regex_match(text, m, once_in))
        return ElementOrAttribute(m[2]) + " darf in „" + m[1].str() +
               "“ höchstens einmal vorkommen.";
    static const std::regex once_in_at(R"(^(\w+) shall occur at most once in (\w+)\.?$)");
    if (std::regex_match(text, m, once_in_at))
        return ElementOrAttribute(m[1]) + " darf in „" + m[2].str() +
               "“ höchstens einmal vorkommen.";
    static const std::regex exactly(R"(^(\w+) must exist exactly once\.?$)");
    if (std::regex_match(text, m, exactly))
        return ElementOrAttribute(m[1]) + " muss genau einmal vorhanden sein.";
    static const std::regex only_one(R"(^Only one (\w+) (?:should|shall) be present\.?$)");
    if (std::regex_match(text, m, only_one))
        return ElementOrAttribute(m[1]) + " darf höchstens einmal vorkommen.";
    // UBL-SR names the element by its English description: quoted as it is.
    static const std::regex maximum(R"(^(.+?) shall occur maximum (once|twice)(?: in (.+?))?\.?$)");
    if (std::regex_match(text, m, maximum))
        return "„" + m[1].str() + "“ darf " + (m[3].matched ? "in „" + m[3].str() + "“ " : "") +
               "höchstens " + (m[2] == "once" ? "einmal" : "zweimal") + " vorkommen.";
    return "";
}

bool IsSyntaxBinding(std::string_view rule) {
    for (std::string_view family : {"CII-SR-", "CII-DT-", "UBL-CR-", "UBL-SR-", "UBL-DT-"})
        if (rule.substr(0, family.size()) == family) return true;
    return false;
}

}  // namespace

std::string GermanRuleText(std::string_view rule, std::string_view official) {
    const auto written = std::find_if(std::begin(kWritten), std::end(kWritten),
                                      [&](const WrittenRuleText& w) { return w.rule == rule; });
    if (written != std::end(kWritten)) return std::string(written->text);
    return IsSyntaxBinding(rule) ? SyntaxText(official) : "";
}

const WrittenRuleText* WrittenRuleTextsBegin() {
    return std::begin(kWritten);
}
const WrittenRuleText* WrittenRuleTextsEnd() {
    return std::end(kWritten);
}

}  // namespace vexo::einvoice
