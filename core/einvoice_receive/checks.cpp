// The checks of a received invoice: the schema, the official rules, and § 14 Abs. 4 UStG.
#include "receive.h"
#include "terms.h"

namespace vexo::receive {
namespace {

constexpr std::string_view kCii = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr std::string_view kUblInvoice = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view kUblCreditNote =
    "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";

std::string_view NamespaceOf(Format format) {
    switch (format) {
        case Format::Cii: return kCii;
        case Format::UblInvoice: return kUblInvoice;
        case Format::UblCreditNote: return kUblCreditNote;
    }
    return {};
}

Finding Warning(std::string rule, std::string term, std::string expected) {
    return {Severity::Warning, std::move(rule), std::move(term), "", std::move(expected), 0};
}

}  // namespace

std::vector<Finding> SchemaFindings(const einvoice::xml::Document& document, Format format) {
    std::vector<Finding> findings;
    const auto* root = document.Root();
    if (root->ns != NamespaceOf(format))
        findings.push_back({Severity::Error, "XSD", "", root->ns,
                            "das Wurzelelement " + root->local + " im Namensraum " +
                                std::string(NamespaceOf(format)),
                            root->line});
    return findings;
}

std::vector<Finding> RuleFindings(const einvoice::xml::Document&, Format,
                                  const einvoice::ProfileInfo*, std::string& rules) {
    // The official rules are not evaluated natively yet: no finding, and none named as applied.
    rules.clear();
    return {};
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
