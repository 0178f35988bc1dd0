#include "profiles.h"

#include <string>

namespace vexo::einvoice {

namespace {

// BT-24 of EN 16931 alone, and of the German CIUS every XRechnung row builds on.
#define VEXO_EN16931 "urn:cen.eu:en16931:2017"
#define VEXO_XRECHNUNG VEXO_EN16931 "#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0"

// BT-23 of Peppol's billing process, which XRechnung asks for too.
constexpr std::string_view kPeppolBilling = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";

// BR-CL-01: UNTDID 1001's invoice and credit note codes (CII; UBL splits them between Invoice
// and CreditNote).
constexpr std::string_view kEn16931Types =
    "71 80 81 82 83 84 102 130 202 203 204 211 218 219 261 262 295 296 308 325 326 331 380 381 "
    "382 383 384 385 386 387 388 389 390 393 394 395 396 420 456 457 458 471 472 473 500 501 "
    "502 503 527 532 553 575 623 633 751 780 817 870 875 876 877 935";
// BR-DE-17: partial, commercial, credit note, corrected, self-billed and the construction
// invoices.
constexpr std::string_view kXRechnungTypes = "326 380 381 384 389 875 876 877";

// The level the Factur-X XMP names for every XRechnung carried in a hybrid.
constexpr std::string_view kXRechnungLevel = "XRECHNUNG";

// clang-format off
// Columns: profile, word, label, BT-23, BT-24, BT-24 only read; CII, UBL; hybrid file, level;
// written, EN 16931, XRechnung's rules, e-invoice by § 14 UStG; document types; the
// extension's groups.
constexpr ProfileInfo kProfiles[] = {
    {Profile::XRechnung, "xrechnung", "XRechnung", kPeppolBilling, VEXO_XRECHNUNG, {},
     true, true, "xrechnung.xml", kXRechnungLevel,
     true, true, true, true, kXRechnungTypes},
    {Profile::Zugferd, "zugferd", "ZUGFeRD (EN 16931)", {}, VEXO_EN16931, {},
     true, false, "factur-x.xml", "EN 16931",
     true, true, false, true, kEn16931Types},
    {Profile::XRechnungExtension, "xrechnung-erweiterung", "XRechnung mit Erweiterung",
     kPeppolBilling,
     VEXO_XRECHNUNG "#conformant#urn:xeinkauf.de:kosit:extension:xrechnung_3.0", {},
     true, true, "xrechnung.xml", kXRechnungLevel,
     true, true, true, true, kXRechnungTypes, true},
    {Profile::XRechnungCvd, "xrechnung-cvd", "XRechnung für saubere Fahrzeuge (CVD)",
     kPeppolBilling, VEXO_XRECHNUNG "#compliant#urn:xeinkauf.de:kosit:xrechnung:cvd_0.9", {},
     true, true, "xrechnung.xml", kXRechnungLevel,
     true, true, true, true, kXRechnungTypes},
    // Below EN 16931: no invoice lines, so no e-invoice by § 14 UStG.
    {Profile::ZugferdMinimum, "zugferd-minimum", "ZUGFeRD MINIMUM", {},
     "urn:factur-x.eu:1p0:minimum", "urn:zugferd.de:2p0:minimum",
     true, false, "factur-x.xml", "MINIMUM",
     false, false, false, false, kEn16931Types},
    {Profile::ZugferdBasicWl, "zugferd-basic-wl", "ZUGFeRD BASIC WL", {},
     "urn:factur-x.eu:1p0:basicwl", "urn:zugferd.de:2p0:basicwl",
     true, false, "factur-x.xml", "BASIC WL",
     false, false, false, false, kEn16931Types},
    {Profile::ZugferdBasic, "zugferd-basic", "ZUGFeRD BASIC", {},
     VEXO_EN16931 "#compliant#urn:factur-x.eu:1p0:basic",
     VEXO_EN16931 "#compliant#urn:zugferd.de:2p0:basic",
     true, false, "factur-x.xml", "BASIC",
     false, true, false, true, kEn16931Types},
    {Profile::ZugferdExtended, "zugferd-extended", "ZUGFeRD EXTENDED", {},
     VEXO_EN16931 "#conformant#urn:factur-x.eu:1p0:extended",
     VEXO_EN16931 "#conformant#urn:zugferd.de:2p0:extended",
     true, false, "factur-x.xml", "EXTENDED",
     false, true, false, true, kEn16931Types},
    {Profile::PeppolBis, "peppol", "Peppol BIS Billing 3.0", kPeppolBilling,
     VEXO_EN16931 "#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0", {},
     false, true, {}, {},
     false, true, false, true, kEn16931Types},
};
// clang-format on

#undef VEXO_XRECHNUNG
#undef VEXO_EN16931

constexpr bool EveryEnumeratorInItsRow() {
    int i = 0;
    for (const ProfileInfo& p : kProfiles)
        if (static_cast<int>(p.profile) != i++) return false;
    return true;
}
static_assert(EveryEnumeratorInItsRow(), "the rows stand in the enum's order");

// Whether `list` (blank-separated) holds `word` whole.
bool InList(std::string_view list, std::string_view word) {
    if (word.empty()) return false;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find(' ', at);
        if (end == std::string_view::npos) end = list.size();
        if (list.substr(at, end - at) == word) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

const ProfileInfo& Info(Profile profile) {
    return kProfiles[static_cast<size_t>(profile)];
}

const ProfileInfo* ProfileOfWord(std::string_view word) {
    for (const ProfileInfo& p : kProfiles)
        if (p.word == word) return &p;
    return nullptr;
}

const ProfileInfo* ProfileOfSpecification(std::string_view bt24) {
    for (const ProfileInfo& p : kProfiles)
        if (p.specification == bt24 || InList(p.also_read, bt24)) return &p;
    return nullptr;
}

ProfileRows Profiles() {
    return {std::begin(kProfiles), std::end(kProfiles)};
}

bool Allows(const ProfileInfo& info, Syntax syntax) {
    return syntax == Syntax::Cii ? info.cii : info.ubl;
}

bool Needs(const ProfileInfo& info, Need need) {
    switch (need) {
        case Need::Optional: return false;
        case Need::Both: return info.en16931;
        case Need::XRechnung: return info.german_rules;
    }
    return false;
}

bool AllowsDocumentType(const ProfileInfo& info, std::string_view code) {
    return InList(info.document_types, code);
}

bool IsDocumentType(std::string_view code) {
    return InList(kEn16931Types, code);
}

const std::string& WrittenWords() {
    static const std::string words = [] {
        std::string w;
        for (const ProfileInfo& p : kProfiles)
            if (p.written) w += (w.empty() ? "" : ", ") + std::string(p.word);
        return w;
    }();
    return words;
}

}  // namespace vexo::einvoice
