// The checks of a received invoice: the schema, the official rules, and § 14 Abs. 4 UStG.
#include <regex>

#include "receive.h"
#include "rule_texts.h"
#include "rules.h"
#include "schema_check.h"
#include "terms.h"

namespace vexo::receive {
namespace {

Finding Warning(std::string rule, std::string term, std::string expected) {
    return {Severity::Warning, std::move(rule),     std::move(term),
            std::string(),     std::move(expected), 0};
}

Severity SeverityOf(einvoice::Severity severity) {
    switch (severity) {
        case einvoice::Severity::kError: return Severity::Error;
        case einvoice::Severity::kWarning: return Severity::Warning;
        case einvoice::Severity::kInformation: return Severity::Hint;
    }
    return Severity::Error;
}

// The business term a rule's text names first ("… (BT-112) …"); empty when none.
std::string TermOf(const std::string& text) {
    static const std::regex term(R"(\b(B[TG]-\d+)\b)");
    std::smatch m;
    return std::regex_search(text, m, term) ? m[1].str() : std::string();
}

}  // namespace

std::vector<Finding> SchemaFindings(const einvoice::xml::Document& document) {
    std::vector<Finding> findings;
    for (einvoice::SchemaFinding& f : einvoice::CheckSchema(document))
        findings.push_back({Severity::Error, f.rule, "", std::nullopt, std::move(f.text), f.line});
    return findings;
}

std::vector<Finding> RuleFindings(const einvoice::xml::Document& document,
                                  const einvoice::Group& invoice, std::string& rules) {
    const bool xrechnung = einvoice::IsXRechnung(einvoice::SpecificationIdentifier(document));
    // "EN 16931 …, XRechnung …": the XRechnung rules' version only where they were applied.
    rules = einvoice::RuleVersions();
    if (!xrechnung) rules = rules.substr(0, rules.find(", "));
    std::vector<Finding> findings;
    for (einvoice::Finding& f : einvoice::CheckRules(document, xrechnung)) {
        // What is expected in German; the official wording only where no German text exists.
        std::string expected = einvoice::GermanRuleText(f.rule, f.text);
        if (expected.empty()) expected = f.text;
        Finding finding{SeverityOf(f.severity), std::move(f.rule),   TermOf(f.text),
                        std::nullopt,           std::move(expected), f.line};
        // The value found, where the term stands once in the invoice: not in a group that
        // repeats, whose first instance need not be the one the rule fired on.
        const einvoice::Term* term = einvoice::FindTerm(finding.term);
        bool once =
            term && term->kind != einvoice::Kind::Group && term->kind != einvoice::Kind::Array;
        for (const einvoice::Term* t = term; once && t && !t->parent.empty();) {
            t = einvoice::FindTerm(t->parent);
            once = t && t->kind != einvoice::Kind::Array;
        }
        if (once) finding.value = einvoice::TopValue(invoice, finding.term);
        findings.push_back(std::move(finding));
    }
    return findings;
}

std::vector<Finding> TaxLawFindings(const einvoice::Group& invoice) {
    const std::string at_risk = "; sonst ist der Vorsteuerabzug gefährdet";
    std::vector<Finding> findings;
    auto value = [&](const char* id) { return einvoice::TopValue(invoice, id); };
    // Nr. 1: the full name and address of the seller and of the buyer.
    for (const char* id : {"BT-27", "BT-35", "BT-37", "BT-38", "BT-44", "BT-50", "BT-52", "BT-53"})
        if (value(id).empty())
            findings.push_back(Warning("UStG-14-4-1", id,
                                       "vollständiger Name und vollständige Anschrift des "
                                       "leistenden Unternehmers und des Leistungsempfängers "
                                       "(§ 14 Abs. 4 Nr. 1 UStG)" +
                                           at_risk));
    // Nr. 2: the seller's tax number or VAT id.
    if (value("BT-31").empty() && value("BT-32").empty())
        findings.push_back(Warning("UStG-14-4-2", "BT-31",
                                   "die Umsatzsteuer-Identifikationsnummer (BT-31) oder die "
                                   "Steuernummer (BT-32) des Verkäufers (§ 14 Abs. 4 Nr. 2 UStG)" +
                                       at_risk));
    // Nr. 6: the time of supply, as a date, the invoice's period or a period on every line.
    bool every_line = true;
    const auto& lines = invoice.All("BG-25");
    for (const einvoice::Group& line : lines) {
        const einvoice::Group* period = line.Sub("BG-26");
        if (!period || (!period->Has("BT-134") && !period->Has("BT-135"))) every_line = false;
    }
    if (value("BT-72").empty() && value("BT-73").empty() && value("BT-74").empty() &&
        (lines.empty() || !every_line))
        findings.push_back(Warning("UStG-14-4-6", "BT-72",
                                   "der Zeitpunkt der Lieferung oder Leistung: ein Lieferdatum "
                                   "(BT-72), ein Rechnungszeitraum (BG-14) oder ein Zeitraum an "
                                   "jeder Position (BG-26) (§ 14 Abs. 4 Nr. 6 UStG)" +
                                       at_risk));
    return findings;
}

}  // namespace vexo::receive
