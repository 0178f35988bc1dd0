#pragma once

// Every value of "vexo.ini" once: its section, key, stored form and default. Readers and
// writers go through Settings::Get and Settings::Set with these entries.
#include <cstdint>
#include <string_view>

#include "number_format.h"
#include "standard_range.h"

namespace vexo {

// Sections and keys of "vexo.ini".
namespace keys {
inline constexpr std::string_view kOptions = "Optionen";
inline constexpr std::string_view kTextBefore = "TextBefore";
inline constexpr std::string_view kPrefix = "Prefix";
inline constexpr std::string_view kSep = "Sep";
inline constexpr std::string_view kTextAfter = "TextAfter";
inline constexpr std::string_view kPadding = "Padding";
inline constexpr std::string_view kLeadingText = "LeadingText";
inline constexpr std::string_view kCounterSection = "Zaehler";
inline constexpr std::string_view kCounter = "Counter";
inline constexpr std::string_view kInfoPath = "InfoPath";
inline constexpr std::string_view kNameSpace = "xNameSpace";
inline constexpr std::string_view kPath = "xPath";
inline constexpr std::string_view kSaveFolder = "SaveFolder";
inline constexpr std::string_view kTeam = "Team";
inline constexpr std::string_view kConnection = "Connection";
inline constexpr std::string_view kRange = "Range";
// Number ranges: [Bereiche] Namen lists the ranges beyond "Standard" ("Rechnung;Gutschrift");
// each has a section "Bereich <Name>" with the keys of [Optionen], Counter and the rule's keys
// below. "Standard" keeps its format in [Optionen] and its counter and rule in [Zaehler].
inline constexpr std::string_view kRanges = "Bereiche";
inline constexpr std::string_view kRangeNames = "Namen";
inline constexpr std::string_view kRangeSectionPrefix = "Bereich ";
inline constexpr std::string_view kRestart = "Restart";  // 0 never, 1 yearly, 2 monthly
inline constexpr std::string_view kStart = "Start";      // the first counter of a period
inline constexpr std::string_view kPeriod = "Period";    // the period of Counter
inline constexpr std::string_view kActive = "Active";
// The seller settings of e-invoices: [Rechnungssteller], one key per EN 16931 business term,
// named by its id ("BT-27=Muster GmbH"). Which ids are allowed is the invoice model's rule
// (einvoice::CheckSellerTerms), so the keys are not listed here.
inline constexpr std::string_view kSeller = "Rechnungssteller";
// The e-invoice's profile when none is asked for: its word in the profile table ("xrechnung",
// "zugferd", …: einvoice::ProfileOfWord).
inline constexpr std::string_view kEInvoice = "E-Rechnung";
inline constexpr std::string_view kProfile = "Profil";
// Whether the plain "E-Rechnung" of Word and Excel writes the hybrid PDF too: 1, or 0 for XML.
inline constexpr std::string_view kHybridPdf = "PDF";
}  // namespace keys

// How a text is stored: plain, or quoted so that it keeps its blanks and quotes.
enum class TextForm { Plain, Quoted };

struct TextSetting {
    std::string_view section, key, fallback;
    TextForm form;
};
struct IntegerSetting {
    std::string_view section, key;
    int32_t fallback;
};
struct BooleanSetting {
    std::string_view section, key;
    bool fallback;
};

inline constexpr int32_t kDefaultPadding = 3;  // without a stored Padding: 4 counter digits
inline constexpr const auto& kDefaultTeamRange = kStandardRange;

namespace setting {
inline constexpr IntegerSetting kCounter{keys::kCounterSection, keys::kCounter, 1};
inline constexpr TextSetting kTextBefore{keys::kOptions, keys::kTextBefore, "", TextForm::Quoted};
inline constexpr IntegerSetting kPrefix{keys::kOptions, keys::kPrefix, kPrefixNone};
inline constexpr IntegerSetting kSep{keys::kOptions, keys::kSep, kSepNone};
inline constexpr TextSetting kTextAfter{keys::kOptions, keys::kTextAfter, "", TextForm::Quoted};
inline constexpr IntegerSetting kPadding{keys::kOptions, keys::kPadding, kDefaultPadding};
inline constexpr BooleanSetting kLeadingText{keys::kOptions, keys::kLeadingText, false};
inline constexpr TextSetting kNameSpace{keys::kInfoPath, keys::kNameSpace, "", TextForm::Plain};
inline constexpr TextSetting kPath{keys::kInfoPath, keys::kPath, "", TextForm::Plain};
inline constexpr TextSetting kSaveFolder{keys::kInfoPath, keys::kSaveFolder, "C:\\",
                                         TextForm::Plain};
inline constexpr TextSetting kTeamConnection{keys::kTeam, keys::kConnection, "", TextForm::Plain};
inline constexpr TextSetting kTeamRange{keys::kTeam, keys::kRange, kDefaultTeamRange,
                                        TextForm::Plain};
inline constexpr TextSetting kRangeNames{keys::kRanges, keys::kRangeNames, "", TextForm::Quoted};
inline constexpr TextSetting kEInvoiceProfile{keys::kEInvoice, keys::kProfile, "xrechnung",
                                              TextForm::Plain};
inline constexpr BooleanSetting kEInvoiceHybridPdf{keys::kEInvoice, keys::kHybridPdf, false};
}  // namespace setting

}  // namespace vexo
