#pragma once

// The one table of the e-invoice profiles: what names a profile (its word on the command line
// and in the settings, its German label, BT-23 and BT-24), what it allows (syntaxes, document
// types), what it needs (the term table's Need column) and how a hybrid PDF carries it. The
// writers, the checker, the reader, the tool and the dialogs look a profile up here.

#include <string>
#include <string_view>

#include "terms.h"

namespace vexo::einvoice {

enum class Profile {
    XRechnung,           // XRechnung 3.0 (the German CIUS)
    Zugferd,             // ZUGFeRD/Factur-X EN 16931 (COMFORT)
    XRechnungExtension,  // XRechnung 3.0 with KoSIT's extension (sub-invoice lines, third parties)
    XRechnungCvd,        // XRechnung 3.0 for the Clean Vehicles Directive
    ZugferdMinimum,
    ZugferdBasicWl,
    ZugferdBasic,
    ZugferdExtended,
    PeppolBis,  // Peppol BIS Billing 3.0
};
enum class Syntax { Cii, Ubl };

struct ProfileInfo {
    Profile profile;
    std::string_view word;           // on the command line and in the settings: "xrechnung"
    std::string_view label;          // German, for dialogs and messages
    std::string_view process;        // BT-23 Vexo writes; empty: none
    std::string_view specification;  // BT-24 Vexo writes and reads
    std::string_view also_read;      // further BT-24 of the profile, only read; blank-separated
    bool cii = false, ubl = false;   // the syntaxes allowed
    // In a hybrid PDF: the embedded file's name and the Factur-X XMP conformance level; empty
    // when the profile is not carried in a hybrid.
    std::string_view attachment_name, conformance_level;
    bool written = false;        // Vexo writes it; the others are only read
    bool en16931 = false;        // EN 16931's rules and required terms hold (not so below BASIC)
    bool german_rules = false;   // XRechnung's rules hold: the terms of Need::XRechnung are needed
    bool einvoice_ustg = false;  // an e-invoice by § 14 UStG
    std::string_view document_types;  // BT-3 allowed (UNTDID 1001), blank-separated
    bool extension = false;           // the extension's groups (BG-DEX-*) allowed
};

// The row of a profile; every enumerator has one.
const ProfileInfo& Info(Profile profile);
// The row whose word is `word` (as stored: lower case), or nullptr.
const ProfileInfo* ProfileOfWord(std::string_view word);
// The row whose BT-24 (written or only read) is `bt24`, or nullptr.
const ProfileInfo* ProfileOfSpecification(std::string_view bt24);
// Every row, in the enum's order: for (const ProfileInfo& p : Profiles()).
struct ProfileRows {
    const ProfileInfo* first;
    const ProfileInfo* last;
    const ProfileInfo* begin() const { return first; }
    const ProfileInfo* end() const { return last; }
};
ProfileRows Profiles();

// Whether the profile allows `syntax`, needs a term of `need`, allows document type `code`.
bool Allows(const ProfileInfo& info, Syntax syntax);
bool Needs(const ProfileInfo& info, Need need);
bool AllowsDocumentType(const ProfileInfo& info, std::string_view code);

// Whether `code` is one of EN 16931's document types (UNTDID 1001's invoice and credit note
// codes, BR-CL-01), whatever the profile.
bool IsDocumentType(std::string_view code);

// The words of the profiles Vexo writes, for messages and help: "xrechnung, zugferd, …".
const std::string& WrittenWords();

}  // namespace vexo::einvoice
