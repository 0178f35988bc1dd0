#pragma once

#include <map>
#include <string>
#include <vector>

#include "einvoice/einvoice.h"

// The dialog "Rechnungssteller": the seller settings of e-invoices (BG-4, BG-6, BG-16, the
// default payment terms BT-20 and the small-business switch), the default profile and whether
// "E-Rechnung" writes the hybrid PDF, checked as the invoice model checks them.
namespace vexo::forms {

// A text field of the dialog: its business term and label.
struct SellerField {
    const char* term;
    const wchar_t* label;
};
inline constexpr SellerField kSellerFields[] = {
    {"BT-27", L"&Name:"},         {"BT-35", L"&Straße:"},
    {"BT-38", L"&PLZ:"},          {"BT-37", L"&Ort:"},
    {"BT-40", L"&Land (DE):"},    {"BT-31", L"&USt-IdNr.:"},
    {"BT-32", L"Steuernumme&r:"}, {"BT-34", L"&E-Rechnungsadresse:"},
    {"BT-41", L"&Kontakt:"},      {"BT-42", L"&Telefon:"},
    {"BT-43", L"E-&Mail:"},       {"BT-84", L"&IBAN:"},
    {"BT-86", L"&BIC:"},          {"BT-20", L"Zahlungs&ziel:"},
};

inline constexpr char kMeansTerm[] = "BT-81";
inline constexpr char kSmallBusinessTerm[] = "Kleinunternehmer";
// The payment means offered: code and text; the first is "none set".
struct MeansItem {
    const char* code;
    const wchar_t* text;
};
inline constexpr MeansItem kMeansItems[] = {
    {"", L"(keine Vorgabe)"},
    {"58", L"SEPA-Überweisung (58)"},
    {"59", L"SEPA-Lastschrift (59)"},
    {"30", L"Überweisung (30)"},
    {"10", L"Bar (10)"},
    {"48", L"Karte (48)"},
};
// The profiles offered: those Vexo writes, in the profile table's order, by their label.
std::vector<einvoice::Profile> OfferedProfiles();

struct SellerEntries {
    std::map<std::string, std::string> values;  // by term; BT-81 its code; "Kleinunternehmer"
    einvoice::Profile profile = einvoice::Profile::XRechnung;
    bool hybrid_pdf = false;  // "E-Rechnung" in Word and Excel writes the hybrid PDF as well
    bool read_only = false;   // team mode: the team's settings, kept centrally
    std::string note;         // why they are read-only, in German
};

// What the number source holds now (the files, or the team's database) and the default
// profile. Throws vexo::Error (German) when they cannot be read.
SellerEntries LoadSellerEntries();

// OK: the changed terms checked over the others as an invoice would check them; refused with
// one German message (every problem on its line) and nothing written, else saved through the
// number source and the profile into vexo.ini. False after the message. Entries loaded
// read-only save the profile alone, whatever was entered for the terms.
bool SaveSellerEntries(const SellerEntries& loaded, const SellerEntries& entered);

}  // namespace vexo::forms
