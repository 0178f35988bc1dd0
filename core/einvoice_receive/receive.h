#pragma once

// An incoming e-invoice opened and judged: the XML (or the XML a hybrid PDF carries) read
// safely into the invoice's tree of business terms, checked by the schema, by the official
// rules and by what § 14 Abs. 4 UStG asks of an invoice, and the verdict put together. Portable;
// nothing here writes anything.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"
#include "profiles.h"
#include "xml_document.h"

namespace vexo::receive {

enum class Severity { Error, Warning, Hint };
// "Fehler", "Warnung", "Hinweis".
std::string_view SeverityText(Severity severity);

// One finding: the rule's id exactly as the rules name it ("BR-CO-15", "XSD"), the business
// term it concerns with the value found, and what is expected, in plain German.
struct Finding {
    Severity severity = Severity::Error;
    std::string rule;
    std::string term;  // "BT-112"; empty when the finding concerns no single term
    // As found; empty when missing; nullopt where the check cannot tell one value (a term of a
    // group that repeats, the schema's findings).
    std::optional<std::string> value;
    std::string expected;  // German
    uint32_t line = 0;     // of the XML; 0 when unknown
};

enum class Verdict {
    Valid,               // no error: warnings and hints allowed
    BusinessRuleErrors,  // errors of the rules: still an e-invoice, whose faults matter
    FormatError,         // the schema not met: no e-invoice
    NotEInvoice,         // a profile that is no e-invoice by § 14 UStG, or an unknown BT-24
};

enum class Format { Cii, UblInvoice, UblCreditNote };
std::string_view FormatText(Format format);  // "UN/CEFACT CII", "UBL Invoice", …

struct Received {
    std::string xml;        // the invoice XML; from a hybrid, the one it carries
    bool from_pdf = false;  // the input was a hybrid PDF
    Format format = Format::Cii;
    einvoice::Group invoice;                         // the terms by their EN 16931 ids
    const einvoice::ProfileInfo* profile = nullptr;  // by BT-24; nullptr when unknown
    std::vector<Finding> findings;                   // in the order the checks found them
    std::vector<Finding> unread;                     // while judging: content read past
    Verdict verdict = Verdict::Valid;
    std::string rules;  // the rules and versions applied: "EN 16931 1.3.16, XRechnung 3.0.2"

    int Count(Severity severity) const;
    bool Accepted() const { return verdict == Verdict::Valid; }
};

// Reads and judges `bytes`. Throws vexo::Error with a German message for what cannot be read
// as an invoice at all: not XML and no hybrid PDF, a DTD or entity, beyond the reader's limits,
// an encrypted or damaged PDF, an XML of another kind. Nothing of such input is ever kept.
Received Judge(std::string_view bytes);

// The finding as one line: severity, rule id, business term with its German name, the value
// found and what is expected.
std::string FindingLine(const Finding& finding);
// The verdict alone: "E-Rechnung ohne Fehler", "Geschäftsregelfehler (3)", …
std::string VerdictName(const Received& received);
// The rules and versions applied, as the verdict names them.
std::string RulesText(const Received& received);
// The profile by BT-24: its label, or what was found instead.
std::string ProfileText(const Received& received);
// "Ergebnis: …" with the profile and the rules' versions.
std::string VerdictText(const Received& received);  // without "Ergebnis: "
std::string VerdictLine(const Received& received);
// The readable summary: seller, buyer, their number and date, lines, VAT, totals, payment.
std::string Summary(const Received& received);
// One self-contained, printable HTML page: no script, no external resource.
std::string HtmlPage(const Received& received);

// The value of `id` in an instance of the repeating group `group_id`, looked up through the
// groups between them ("BT-153" in a line: BG-25 › BG-31); empty when not given.
std::string ValueIn(const einvoice::Group& instance, std::string_view group_id,
                    std::string_view id);

// --- The steps, each replaceable on its own

// The schema's findings (rule "XSD").
std::vector<Finding> SchemaFindings(const einvoice::xml::Document& document);
// The official rules' findings, with the severities the official validator applies by BT-24
// (the XRechnung rules only for XRechnung's BT-24); `rules` receives the rules and versions
// applied.
std::vector<Finding> RuleFindings(const einvoice::xml::Document& document,
                                  const einvoice::Group& invoice, std::string& rules);
// What § 14 Abs. 4 UStG asks beside the rules: warnings that the input-tax deduction is at risk.
std::vector<Finding> TaxLawFindings(const einvoice::Group& invoice);

}  // namespace vexo::receive
