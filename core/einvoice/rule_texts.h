#pragma once

// The official rules in plain German: one text per rule id, written here for EN 16931's and
// XRechnung's business rules, derived by a few patterns from the official text for the hundreds
// of syntax-binding rules (CII-SR, CII-DT, UBL-CR, UBL-SR, UBL-DT: mostly "… should not be
// present"), with a written text where no pattern fits. The official wording stays in the rule
// tables; the user reads this one.

#include <string>
#include <string_view>

namespace vexo::einvoice {

// What the rule `rule` asks, in German; `official` is its official text (the syntax-binding
// rules' German is derived from it). "" when there is none: a test keeps every rule of the
// tables covered.
std::string GermanRuleText(std::string_view rule, std::string_view official);

// Every rule id with a written text, for the test that none is stale.
struct WrittenRuleText {
    std::string_view rule;
    std::string_view text;
};
const WrittenRuleText* WrittenRuleTextsBegin();
const WrittenRuleText* WrittenRuleTextsEnd();

}  // namespace vexo::einvoice
