#include "einvoice.h"

#include <exception>

#include "model.h"
#include "terms.h"

namespace vexo::einvoice {
namespace {

// "1234.5" as "1.234,50".
std::string German(const Decimal& d) {
    std::string fixed = d.Fixed(2);
    bool negative = fixed[0] == '-';
    std::string digits = fixed.substr(negative ? 1 : 0, fixed.size() - 3 - (negative ? 1 : 0));
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    return (negative ? "-" : "") + grouped + "," + fixed.substr(fixed.size() - 2);
}

std::string Rate(const Decimal& d) {
    std::string t = d.Text();
    for (char& c : t)
        if (c == '.') c = ',';
    return t;
}

}  // namespace

Prepared::Prepared() = default;
Prepared::Prepared(Prepared&&) noexcept = default;
Prepared& Prepared::operator=(Prepared&&) noexcept = default;
Prepared::~Prepared() = default;

const std::vector<Problem>& Prepared::Problems() const {
    return problems_;
}

std::string Prepared::ProblemsText() const {
    if (problems_.empty()) return {};
    std::string text = "Die E-Rechnung kann nicht erstellt werden:";
    for (const Problem& p : problems_) {
        text += "\n" + p.term;
        if (!p.name.empty()) text += " " + p.name;
        text += ": " + p.what;
        if (!p.value.empty()) text += " (Wert: \u201E" + p.value + "\u201C)";
    }
    return text;
}

std::string Prepared::Summary() const {
    if (!invoice_) return {};
    const Invoice& i = *invoice_;
    std::string currency = " " + i.root.Value("BT-5");
    std::string s;
    auto row = [&](const char* term, const Decimal& value) {
        std::string label = std::string(term) + " " + std::string(GermanName(term));
        s += label + ": " + German(value) + currency + "\n";
    };
    row("BT-106", i.line_total);
    if (!i.allowances.empty()) row("BT-107", i.allowance_total);
    if (!i.charges.empty()) row("BT-108", i.charge_total);
    row("BT-109", i.without_vat);
    row("BT-110", i.vat_total);
    row("BT-112", i.with_vat);
    if (i.root.Sub("BG-22") && i.root.Sub("BG-22")->Has("BT-113")) row("BT-113", i.paid);
    if (i.root.Sub("BG-22") && i.root.Sub("BG-22")->Has("BT-114")) row("BT-114", i.rounding);
    row("BT-115", i.due);
    s += "BG-23 Aufschlüsselung der Umsatzsteuer:\n";
    for (const VatBreakdown& v : i.vat) {
        s += "  " + v.category + " " + Rate(v.rate) + " %: Basis " + German(v.basis) + currency +
             ", Steuer " + German(v.tax) + currency;
        if (!v.reason.empty()) s += ", " + v.reason;
        s += "\n";
    }
    return s;
}

std::string Prepared::IssueDate() const {
    return invoice_ ? invoice_->root.Value("BT-2") : "";
}

std::string Prepared::TypeCode() const {
    return invoice_ ? invoice_->root.Value("BT-3") : "";
}

std::string Prepared::CanonicalJson() const {
    return invoice_ ? WriteJson(invoice_->root) : "";
}

std::string Prepared::Xml(std::string_view number, std::string_view issue_date) const {
    if (!Ok() || !invoice_ || number.empty() || !IsDate(issue_date)) return {};
    for (unsigned char c : number)
        if (c < 0x20) return {};
    if (!XmlText(number)) return {};
    try {
        if (invoice_->supplied_on_issue_date) {
            Invoice dated = *invoice_;
            Group& tree = dated.written.Empty() ? dated.root : dated.written;
            tree.Ensure("BG-13").terms["BT-72"] = std::string(issue_date);
            return syntax == Syntax::Ubl ? WriteUbl(dated, profile, number, issue_date)
                                         : WriteCii(dated, profile, number, issue_date);
        }
        return syntax == Syntax::Ubl ? WriteUbl(*invoice_, profile, number, issue_date)
                                     : WriteCii(*invoice_, profile, number, issue_date);
    } catch (const std::exception&) {
        return {};
    }
}

Prepared Prepare(std::string_view json_utf8, const TermValues& seller, Profile profile,
                 Syntax syntax, const AttachedFileReader& read_file) {
    Prepared p;
    p.profile = profile;
    p.syntax = syntax;
    try {
        auto invoice = std::make_unique<Invoice>();
        ReadJson(json_utf8, invoice->root, p.problems_);
        EmbedFiles(invoice->root, read_file, p.problems_);
        if (p.problems_.empty() || !invoice->root.Empty()) {
            MergeSeller(seller, invoice->root, p.problems_);
            Complete(*invoice, profile, syntax, p.problems_);
            // The tree the writers walk, once: each Xml() only adds the number and the date.
            if (p.problems_.empty()) invoice->written = Written(*invoice, profile);
        }
        p.invoice_ = std::move(invoice);
    } catch (const std::exception&) {
        p.invoice_.reset();
        p.problems_.push_back(
            {"FILE.json", "Eingabe", "", "kann nicht verarbeitet werden (zu groß?)"});
    }
    return p;
}

std::vector<std::pair<std::string, std::string>> SellerTerms() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Term* t = TermsBegin(); t != TermsEnd(); ++t) {
        if (IsSellerTerm(t->id) && t->kind != Kind::Group && t->kind != Kind::Array)
            out.emplace_back(std::string(t->id), std::string(t->name));
    }
    return out;
}

std::vector<Problem> CheckSellerTerms(const TermValues& seller) {
    std::vector<Problem> problems;
    try {
        Group root;
        MergeSeller(seller, root, problems);
        for (const auto& [key, value] : seller) {
            if (!FindTerm(key) || FindTerm(key)->kind == Kind::Flag) continue;
            if (std::string what = CheckValue(key, value); !what.empty())
                problems.push_back({key, std::string(GermanName(key)), value, what});
        }
        if (auto terms = seller.find("BT-20"); terms != seller.end())
            for (const std::string& line : MalformedCashDiscounts(terms->second))
                problems.push_back(
                    {"BT-20", std::string(GermanName("BT-20")), line, kCashDiscountForm});
        // The accounts of SEPA payments, as the invoice checks them.
        auto means = seller.find("BT-81");
        for (auto [code, term] : {std::pair{"58", "BT-84"}, std::pair{"59", "BT-91"}}) {
            auto account = seller.find(term);
            if (means != seller.end() && means->second == code && account != seller.end() &&
                !IbanValid(account->second))
                problems.push_back({term, std::string(GermanName(term)), account->second,
                                    "ist keine gültige IBAN (Prüfziffer oder Aufbau falsch)"});
        }
    } catch (const std::exception&) {
        problems.push_back({"Rechnungssteller", "", "", "kann nicht verarbeitet werden"});
    }
    return problems;
}

}  // namespace vexo::einvoice
