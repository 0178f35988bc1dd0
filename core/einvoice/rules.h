#pragma once

// The official business rules (EN 16931 1.3.16 for CII and UBL, XRechnung with its whitelisted
// PEPPOL rules), evaluated natively from the rules' own XPath tests: the tables are generated from
// the compiled rule files by scripts/einvoice-rules, the verdict is the official one by
// construction. Texts are the rules' own (English, XRechnung's partly German).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xml_document.h"

namespace vexo::einvoice {

enum class Severity { kError, kWarning, kInformation };

struct Finding {
    std::string rule;      // as the rules name it: "BR-CO-15", "BR-DE-15", "CII-SR-442", …
    Severity severity;     // after the adjustments the reference validator makes per BT-24
    std::string text;      // the official text, blanks collapsed
    uint32_t line = 0;     // of the element the rule fired on
    std::string rule_set;  // "EN16931" or "XRechnung"
};

// CII or UBL (Invoice, CreditNote) chosen by the root element; the XRechnung rules too when
// `xrechnung_rules` (the official validator's choice: the document's BT-24 is XRechnung's). A
// document no rule set applies to (another root) gives one error "NO-RULE-FIRED", a rule that
// cannot be evaluated (a value the rules cannot read, as Saxon stops there) one error
// "RULES-ERROR" naming it.
std::vector<Finding> CheckRules(const xml::Document& document, bool xrechnung_rules);

// An XML Vexo wrote, judged by the same rules before it is bound: "" when no rule reports an
// error, else a German message naming each error (rule id, line, the rule's German text,
// rule_texts.h). Unreadable XML is an error too.
std::string RulesRefusal(std::string_view xml, bool xrechnung_rules);

// BT-24 as the reference validator reads it (GuidelineSpecifiedDocumentContextParameter/ID, or
// UBL's CustomizationID), blanks collapsed; "" when there is none.
std::string SpecificationIdentifier(const xml::Document& document);

// The versions of the rules applied, as their files name them ("EN 16931 1.3.16, XRechnung 3.0.2").
const char* RuleVersions();

// Whether BT-24 names XRechnung 3.0 (standard, extension or CVD), whose rules then apply too.
bool IsXRechnung(const std::string& specification_identifier);

}  // namespace vexo::einvoice
