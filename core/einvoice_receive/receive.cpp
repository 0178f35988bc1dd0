#include "receive.h"

#include <algorithm>

#include "error.h"
#include "incoming.h"
#include "pdf/pdf.h"
#include "terms.h"

namespace vexo::receive {
namespace {

using einvoice::Group;
using einvoice::TopValue;

constexpr std::string_view kCiiRoot = "CrossIndustryInvoice";

// The document's kind by its root's local name; the namespace is the schema's to judge.
std::optional<Format> FormatOf(const einvoice::xml::Element& root) {
    if (root.local == kCiiRoot) return Format::Cii;
    if (root.local == "Invoice") return Format::UblInvoice;
    if (root.local == "CreditNote") return Format::UblCreditNote;
    return std::nullopt;
}

// An amount as German readers write it: decimal comma.
std::string Amount(std::string text) {
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string Named(std::string_view id) {
    return std::string(id) + " " + std::string(einvoice::GermanName(id));
}

}  // namespace

std::string ProfileText(const Received& r) {
    if (r.profile) return std::string(r.profile->label);
    std::string bt24 = TopValue(r.invoice, "BT-24");
    return bt24.empty() ? "ohne Spezifikationskennung (BT-24)" : "unbekanntes Profil " + bt24;
}

std::string ValueIn(const Group& instance, std::string_view group_id, std::string_view id) {
    std::vector<std::string_view> chain;
    const einvoice::Term* term = einvoice::FindTerm(id);
    for (std::string_view parent = term ? term->parent : std::string_view();
         !parent.empty() && parent != group_id;) {
        chain.push_back(parent);
        const einvoice::Term* p = einvoice::FindTerm(parent);
        parent = p ? p->parent : std::string_view();
    }
    const Group* at = &instance;
    for (auto it = chain.rbegin(); it != chain.rend() && at; ++it) at = at->Sub(*it);
    return at ? at->Value(id) : std::string();
}

std::string_view SeverityText(Severity severity) {
    switch (severity) {
        case Severity::Error: return "Fehler";
        case Severity::Warning: return "Warnung";
        case Severity::Hint: return "Hinweis";
    }
    return "";
}

std::string_view FormatText(Format format) {
    switch (format) {
        case Format::Cii: return "UN/CEFACT CII";
        case Format::UblInvoice: return "UBL Invoice";
        case Format::UblCreditNote: return "UBL CreditNote";
    }
    return "";
}

int Received::Count(Severity severity) const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.severity == severity;
    }));
}

Received Judge(std::string_view bytes) {
    Received r;
    if (bytes.empty()) throw Error("Die Datei ist leer: sie enthält keine Rechnung.");
    if (bytes.substr(0, 5) == "%PDF-") {
        r.xml = pdf::ExtractInvoice(bytes);  // refuses an encrypted or damaged PDF
        r.from_pdf = true;
    } else {
        r.xml = std::string(bytes);
    }
    auto parsed = einvoice::xml::Parse(r.xml);
    if (!parsed.document)
        throw Error((r.from_pdf ? "Die in der PDF-Datei eingebettete XML ist nicht lesbar: "
                                : "Die Datei ist keine lesbare XML-Rechnung: ") +
                    parsed.error);
    const einvoice::xml::Document& document = *parsed.document;
    auto format = FormatOf(*document.Root());
    if (!format)
        throw Error("Die Datei ist keine E-Rechnung: ihr Wurzelelement \"" +
                    document.Root()->local +
                    "\" ist weder eine CII-Rechnung (CrossIndustryInvoice) noch eine UBL-Rechnung "
                    "(Invoice, CreditNote).");
    r.format = *format;
    // The terms by the syntax's binding, read backwards (the model's reader).
    einvoice::IncomingInvoice read = document.ElementCount() <= einvoice::kMaxIncomingElements
                                         ? einvoice::ReadInvoiceXml(document)
                                         : einvoice::ReadInvoiceXml(r.xml);  // refuses it
    if (!read.Ok()) {
        std::string what;
        for (const einvoice::Problem& p : read.problems)
            what += (what.empty() ? "" : "; ") + p.term + (p.term.empty() ? "" : ": ") + p.what;
        throw Error("Die Rechnung kann nicht gelesen werden: " + what + ".");
    }
    r.invoice = std::move(read.root);
    // Content beyond EN 16931 (an EXTENDED profile, another CIUS) is named, never judged.
    for (const std::string& path : read.unread)
        r.unread.push_back({Severity::Hint, "EN16931-INHALT", "", path,
                            "ein Element mit einem Geschäftsbegriff von EN 16931; dieses wurde "
                            "nicht gelesen",
                            0});
    r.profile = einvoice::ProfileOfSpecification(TopValue(r.invoice, "BT-24"));
    r.findings = SchemaFindings(document);
    const bool format_error = r.Count(Severity::Error) > 0;
    if (!format_error) {
        for (Finding& f : RuleFindings(document, r.invoice, r.rules))
            r.findings.push_back(std::move(f));
        for (Finding& f : TaxLawFindings(r.invoice)) r.findings.push_back(std::move(f));
        for (Finding& f : r.unread) r.findings.push_back(std::move(f));
        r.unread.clear();
    }
    if (format_error)
        r.verdict = Verdict::FormatError;
    else if (!r.profile || !r.profile->einvoice_ustg)
        r.verdict = Verdict::NotEInvoice;
    else if (r.Count(Severity::Error) > 0)
        r.verdict = Verdict::BusinessRuleErrors;
    else
        r.verdict = Verdict::Valid;
    return r;
}

std::string FindingLine(const Finding& f) {
    std::string line = std::string(SeverityText(f.severity)) + " " + f.rule;
    if (!f.term.empty()) line += " " + Named(f.term);
    std::string found;
    if (f.value) found = f.value->empty() ? "nicht angegeben" : "gefunden \"" + *f.value + "\"";
    if (!f.expected.empty()) found += (found.empty() ? "erwartet: " : "; erwartet: ") + f.expected;
    line += ": " + found;
    if (f.line > 0) line += " (Zeile " + std::to_string(f.line) + ")";
    return line;
}

std::string VerdictName(const Received& r) {
    switch (r.verdict) {
        case Verdict::Valid: return "E-Rechnung ohne Fehler";
        case Verdict::BusinessRuleErrors:
            return "Geschäftsregelfehler (" + std::to_string(r.Count(Severity::Error)) + ")";
        case Verdict::FormatError: return "Formatfehler – keine E-Rechnung";
        case Verdict::NotEInvoice: return "keine E-Rechnung nach § 14 UStG";
    }
    return "";
}

std::string RulesText(const Received& r) {
    return r.rules.empty() ? "Schema (die Geschäftsregeln gelten erst für ein gültiges Schema)"
                           : r.rules;
}

std::string VerdictText(const Received& r) {
    return VerdictName(r) + "; Profil: " + ProfileText(r) + "; Regeln: " + RulesText(r);
}

std::string VerdictLine(const Received& r) {
    return "Ergebnis: " + VerdictText(r);
}

std::string Summary(const Received& r) {
    const Group& g = r.invoice;
    auto v = [&](const char* id) { return TopValue(g, id); };
    auto line = [](std::string_view label, const std::string& value) {
        return value.empty() ? std::string() : std::string(label) + ": " + value + "\n";
    };
    auto place = [&](const char* street, const char* postcode, const char* city,
                     const char* country) {
        std::string out = v(street);
        std::string town = v(postcode) + (v(postcode).empty() ? "" : " ") + v(city);
        if (!town.empty()) out += (out.empty() ? "" : ", ") + town;
        if (!v(country).empty()) out += (out.empty() ? "" : ", ") + v(country);
        return out;
    };
    const std::string currency = v("BT-5");
    std::string out = std::string(FormatText(r.format)) +
                      (r.from_pdf ? " aus einer hybriden PDF-Datei" : "") + "\n";
    out += line("Verkäufer", v("BT-27") + (place("BT-35", "BT-38", "BT-37", "BT-40").empty()
                                               ? ""
                                               : ", " + place("BT-35", "BT-38", "BT-37", "BT-40")));
    out += line("USt-IdNr. des Verkäufers", v("BT-31"));
    out += line("Steuernummer des Verkäufers", v("BT-32"));
    out += line("Erwerber", v("BT-44") + (place("BT-50", "BT-53", "BT-52", "BT-55").empty()
                                              ? ""
                                              : ", " + place("BT-50", "BT-53", "BT-52", "BT-55")));
    out += line("Rechnungsnummer (BT-1)", v("BT-1"));
    out += line("Rechnungsdatum (BT-2)", v("BT-2"));
    out += line("Rechnungsart (BT-3)", v("BT-3"));
    out += line("Käuferreferenz (BT-10)", v("BT-10"));
    out += line("Lieferdatum (BT-72)", v("BT-72"));
    for (const Group& item : g.All("BG-25")) {
        auto iv = [&](const char* id) { return ValueIn(item, "BG-25", id); };
        out += "Position " + iv("BT-126") + ": " + iv("BT-153") + ", " + Amount(iv("BT-129")) +
               " " + iv("BT-130") + " zu " + Amount(iv("BT-146")) + ", netto " +
               Amount(iv("BT-131")) + " " + currency + ", USt " + iv("BT-151") +
               (iv("BT-152").empty() ? "" : " " + Amount(iv("BT-152")) + " %") + "\n";
    }
    for (const Group& vat : g.All("BG-23"))
        out += "Umsatzsteuer " + vat.Value("BT-118") + " " + Amount(vat.Value("BT-119")) +
               " %: auf " + Amount(vat.Value("BT-116")) + " " + currency + " sind " +
               Amount(vat.Value("BT-117")) + " " + currency + "\n";
    auto amount = [&](std::string_view label, const char* id) {
        return v(id).empty() ? std::string()
                             : std::string(label) + ": " + Amount(v(id)) + " " + currency + "\n";
    };
    out += amount("Summe der Positionen (BT-106)", "BT-106");
    out += amount("Gesamtbetrag ohne USt (BT-109)", "BT-109");
    out += amount("Umsatzsteuer (BT-110)", "BT-110");
    out += amount("Gesamtbetrag mit USt (BT-112)", "BT-112");
    out += amount("Zu zahlen (BT-115)", "BT-115");
    out += line("Fällig am (BT-9)", v("BT-9"));
    out += line("Zahlungsbedingungen (BT-20)", v("BT-20"));
    out += line("Zahlungsart (BT-81)", v("BT-81"));
    if (const Group* payment = g.Sub("BG-16"))
        for (const Group& account : payment->All("BG-17"))
            out += line("IBAN (BT-84)", account.Value("BT-84"));
    return out;
}

}  // namespace vexo::receive
