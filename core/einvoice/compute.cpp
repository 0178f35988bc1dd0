// Defaults, the arithmetic of EN 16931 and the rules the official validators apply, in the
// order an invoice is read: values, document, parties, lines, allowances and charges, VAT
// breakdown, payment, totals.

#include <set>

#include "binding.h"
#include "model.h"
#include "terms.h"
#include "vat_categories.h"

namespace vexo::einvoice {
namespace {

// Runs every check on one invoice in the order Run sets out. Each step reads the root group's
// terms, writes computed lines, allowances, charges, VAT breakdown and totals into `inv_`, and
// appends to the caller's problem list. The checker holds that list by reference, so the list must
// outlive it.
class Checker {
public:
    // `read_lines`: the lines (BG-25) where they were read, outside `inv.root`, when they need
    // no default filled in (LinesKeptAsRead); else nullptr and the lines are the root's.
    Checker(Invoice& inv, Profile profile, std::vector<Problem>& problems,
            const std::vector<Group>* read_lines = nullptr)
        : inv_(inv),
          root_(inv.root),
          read_lines_(read_lines),
          profile_(Info(profile)),
          xr_(profile_.german_rules),
          problems_(problems) {}

    // The order of steps matters. Defaults fills terms before CheckRequired, so a defaulted term
    // is never reported as missing. Lines fills `inv_.lines` before Breakdown sums them, and
    // Breakdown builds `inv_.vat` before CategoryParties and Totals read it.
    void Run();

private:
    // Each problem carries the term id, the term's name (empty when FindTerm does not know the
    // id), the offending value and the message.
    void Add(const std::string& term, const std::string& value, const std::string& what) {
        const Term* t = FindTerm(term);
        problems_.push_back({term, t ? std::string(t->name) : "", value, what});
    }
    void CheckValues(const Group& g);
    void Defaults();
    void CheckRequired(const Group& g, std::string_view id, const std::string& where);
    void Parties();
    void Document();
    void TimeOfSupply();
    void Lines();
    // Returns the sum of the net amounts of the sub-lines directly below `parent`, and writes each
    // sub-line's net amount into its own BT-131.
    Decimal SubLines(Group& parent, const std::string& label, int level);
    void Extension();
    bool ReadAllowanceCharge(const Group& g, bool charge, bool document, const std::string& where,
                             AllowanceCharge& out);
    void CategoryRate(const std::string& cat_term, const std::string& rate_term,
                      const std::string& category, const std::optional<Decimal>& rate,
                      bool document, const std::string& where);
    void Breakdown();
    void CategoryParties();
    void Payment();
    void Totals();
    void Computed(const std::string& term, const std::string* given, const Decimal& figure,
                  const std::string& where = "");

    // Every step that walks the lines goes through here, so read lines and the root's own lines
    // are checked alike.
    const std::vector<Group>& LineGroups() const {
        return read_lines_ ? *read_lines_ : root_.All("BG-25");
    }

    // Results (lines, breakdown, totals, flags) are written here; the checker does not own the
    // invoice.
    Invoice& inv_;
    // Alias of `inv_.root`, through which Defaults and SubLines write defaults into the input's
    // terms.
    Group& root_;
    // Null unless the lines were read apart from the root; when set, no line default is written.
    const std::vector<Group>* read_lines_;
    // Reference to the profile's description as returned by Info.
    const ProfileInfo& profile_;
    // Copied once from the profile at construction; it decides the XRechnung-only checks on the
    // delivery address and the BT-81 check.
    bool xr_;  // XRechnung's rules hold
    std::vector<Problem>& problems_;
};

// A figure to compute with. Longer texts than any amount, quantity or rate Vexo accepts are
// refused by their own check already; computing with them would only take time.
std::optional<Decimal> DecimalOf(const std::string* v) {
    // An absent term and a text over 40 characters both come back empty, the same as a text Parse
    // cannot read, so callers treat all three as "not given".
    if (!v || v->size() > 40) return std::nullopt;
    return Decimal::Parse(*v);
}

// An absent or unreadable value counts as the fallback, by default `Decimal{}`, the zero the code
// compares against elsewhere. A line without BT-129 thus has quantity 0 and net amount 0.
Decimal NumberOr(const std::string* v, Decimal fallback = {}) {
    auto d = DecimalOf(v);
    return d ? *d : fallback;
}

// Turns the zero-based index into the one-based number the messages use: index 0 gives "Position
// 1".
std::string At(size_t index) {
    return "Position " + std::to_string(index + 1);
}

// Walks the group's own terms first and then its subgroups recursively. A term is a problem
// whenever CheckValue returns a non-empty message.
void Checker::CheckValues(const Group& g) {
    for (const auto& [id, value] : g.terms) {
        // BR-DEX-01: the extension takes XML documents besides EN 16931's MIME codes.
        if (profile_.extension && id == "BT-125-1" && value == "application/xml") continue;
        if (std::string what = CheckValue(id, value); !what.empty()) Add(id, value, what);
    }
    // Lines kept where they were read come in their key's place among the root's groups.
    const std::vector<Group>* lines = &g == &root_ ? read_lines_ : nullptr;
    for (const auto& [id, list] : g.groups) {
        if (lines && id > std::string_view("BG-25")) {
            for (const Group& line : *lines) CheckValues(line);
            lines = nullptr;
        }
        for (const Group& sub : list) CheckValues(sub);
    }
    if (lines)
        for (const Group& line : *lines) CheckValues(line);
}

// Terms are set with emplace, so each default takes effect only where the term is absent. A given
// value is never overwritten.
void Checker::Defaults() {
    root_.terms.emplace("BT-3", "380");
    root_.terms.emplace("BT-5", "EUR");
    // The flag is set only when the term is exactly "true". CategoryRate, Breakdown and
    // LinesKeptAsRead all read it.
    inv_.small_business = root_.Value("Kleinunternehmer") == "true";
    // Only the first group of the seller (BG-4) and buyer (BG-7) is looked at. An electronic
    // address containing '@' and naming no scheme gets the scheme EM. Parties reports the
    // addresses that are left without a scheme.
    for (auto [group, address, scheme] :
         {std::tuple{"BG-4", "BT-34", "BT-34-1"}, std::tuple{"BG-7", "BT-49", "BT-49-1"}}) {
        auto it = root_.groups.find(group);
        if (it == root_.groups.end() || it->second.empty()) continue;
        Group& party = it->second.front();
        const std::string* a = party.Find(address);
        if (a && !party.Has(scheme) && a->find('@') != std::string::npos)
            party.terms.emplace(scheme, "EM");
    }
    // Collects each distinct (category, rate) pair the lines use, as text. A line without BG-30
    // adds ("", ""), which keeps allowances from taking a category below.
    std::set<std::pair<std::string, std::string>> used;
    if (read_lines_) {
        // Nothing to fill in (LinesKeptAsRead): only their categories and rates are wanted.
        if (read_lines_->empty()) return;
        for (const Group& line : *read_lines_) {
            const Group* vat = line.Sub("BG-30");
            used.insert({vat ? vat->Value("BT-151") : "", vat ? vat->Value("BT-152") : ""});
        }
    }
    auto lines = root_.groups.find("BG-25");
    // For the root's own lines, an invoice with no BG-25 key ends here, and allowance and charge
    // defaults are then skipped. With read lines the iterator may be end(), but the loop below
    // never dereferences it.
    if (!read_lines_ && lines == root_.groups.end()) return;
    // The loop condition includes `!read_lines_`, so read lines are never touched. Only the root's
    // own lines get defaults.
    for (size_t i = 0; !read_lines_ && i < lines->second.size(); ++i) {
        Group& line = lines->second[i];
        // The position number defaults to the one-based index: the third line gets "3" unless it
        // already names its own id.
        line.terms.emplace("BT-126", std::to_string(i + 1));
        // For a small business each line gets category E unless it names another. CategoryRate
        // then reports any other category.
        if (inv_.small_business) {
            Group& vat = line.Ensure("BG-30");
            vat.terms.emplace("BT-151", "E");
        }
        // Categories without VAT have the rate 0, written as such.
        if (Group* vat = line.groups.count("BG-30") ? &line.Ensure("BG-30") : nullptr) {
            const VatCategoryInfo* c = FindVatCategory(vat->Value("BT-151"));
            if (c && c->line_rate == RateRule::Zero) vat->terms.emplace("BT-152", "0");
        }
        const Group* vat = line.Sub("BG-30");
        used.insert({vat ? vat->Value("BT-151") : "", vat ? vat->Value("BT-152") : ""});
    }
    // Allowances and charges that name no category take the lines' one category and rate,
    // where the lines share one.
    for (auto [kind, cat, rate] :
         {std::tuple{"BG-20", "BT-95", "BT-96"}, std::tuple{"BG-21", "BT-102", "BT-103"}}) {
        auto list = root_.groups.find(kind);
        if (list == root_.groups.end()) continue;
        for (Group& g : list->second) {
            // Filled in only when every line shares one pair with a non-empty category. For
            // example, two lines at (S, 19) give an unnamed allowance S and 19. Lines at (S, 19)
            // and (S, 7) make two pairs, so nothing is filled. The rate is copied only when the
            // lines' rate is non-empty.
            if (!g.Has(cat) && used.size() == 1 && !used.begin()->first.empty()) {
                g.terms.emplace(cat, used.begin()->first);
                if (!used.begin()->second.empty()) g.terms.emplace(rate, used.begin()->second);
            }
            // Independently of the above, a category whose document-level rule is Zero gets rate
            // "0" where no rate is given.
            const VatCategoryInfo* c = FindVatCategory(g.Value(cat));
            if (c && c->document_rate == RateRule::Zero) g.terms.emplace(rate, "0");
        }
    }
}

// Terms a profile needs, group by group. Amounts that may be computed from base and percentage,
// and the terms the caller or Vexo sets, are checked where they are computed.
void Checker::CheckRequired(const Group& g, std::string_view id, const std::string& where) {
    // These ids are never reported as missing here, whatever the profile needs.
    static const std::set<std::string_view> elsewhere = {"BT-1",  "BT-2",   "BT-24", "BT-92",
                                                         "BT-99", "BT-136", "BT-141"};
    // Walks the term tree below `id`; the root is reached with the empty id, so its children are
    // the top-level terms and groups.
    for (const Term* t : Children(id)) {
        bool needed = Needs(profile_, t->need);
        const std::string_view key = t->id;
        // A present group is checked recursively. An absent group that the profile needs is
        // checked as an empty group, so each of its needed children is reported as missing. An
        // absent optional group is not checked.
        if (t->kind == Kind::Group) {
            const Group* sub = g.Sub(key);
            if (sub) {
                CheckRequired(*sub, t->id, where);
            } else if (needed) {
                Group none;
                CheckRequired(none, t->id, where);
            }
        } else if (t->kind == Kind::Array) {
            // Arrays whose terms hold sub-invoice lines are skipped entirely.
            if (!t->holds.empty()) continue;  // sub-invoice lines: SubLines checks them
            // At the root, BG-25 comes from LineGroups so that read lines are checked too; every
            // other array is the group's own list.
            const auto& list = &g == &root_ && key == "BG-25" ? LineGroups() : g.All(key);
            if (list.empty() && needed)
                Add(std::string(key), "", "fehlt: mindestens ein Eintrag ist nötig");
            // Each line's problems are prefixed "Position n: "; entries of other arrays keep the
            // prefix of their parent.
            for (size_t i = 0; i < list.size(); ++i)
                CheckRequired(list[i], t->id, key == "BG-25" ? At(i) + ": " : where);
        } else if (needed && t->use == Use::Input && !g.Has(key) && !elsewhere.count(t->id)) {
            Add(std::string(key), "", where + "fehlt");
        }
    }
}

// The first two characters. A shorter id is returned whole, since substr stops at the end of the
// string.
std::string Prefix(const std::string& vat_id) {
    return vat_id.substr(0, 2);
}

void Checker::Parties() {
    const Group* seller = root_.Sub("BG-4");
    const Group* buyer = root_.Sub("BG-7");
    Group none;
    if (!seller) seller = &none;
    if (!buyer) buyer = &none;
    // BR-CO-09: a VAT id begins with its country.
    for (auto [party, term] : {std::pair{seller, "BT-31"}, std::pair{buyer, "BT-48"}}) {
        const std::string* id = party->Find(term);
        // The prefix must be a code of the country list, or EL. An id of under two characters
        // fails the country-list lookup unless it is in the list.
        if (id && !(InCodeList(CodeList::Country, Prefix(*id)) || Prefix(*id) == "EL"))
            Add(term, *id, "beginnt nicht mit einem Ländercode (z. B. DE123456789)");
    }
    // BR-CO-26: the buyer must be able to tell who the seller is.
    if (!seller->Has("BT-29") && !seller->Has("BT-30") && !seller->Has("BT-31"))
        Add("BT-31", "",
            "fehlt: nötig ist die USt-IdNr. (BT-31), die Registernummer (BT-30) oder eine Kennung "
            "des Verkäufers (BT-29)");
    // After Defaults, only electronic addresses without '@' can still lack a scheme, so only those
    // are reported here.
    for (auto [party, address, scheme] :
         {std::tuple{seller, "BT-34", "BT-34-1"}, std::tuple{buyer, "BT-49", "BT-49-1"}})
        if (party->Has(address) && !party->Has(scheme))
            Add(scheme, "",
                "fehlt: die Adresse ist keine E-Mail-Adresse, das Schema ist anzugeben");
}

void Checker::Document() {
    // Only known document type codes are checked against the profile; an unknown code is left to
    // the value's own check.
    std::string type = root_.Value("BT-3");
    if (IsDocumentType(type) && !AllowsDocumentType(profile_, type))
        Add("BT-3", type,
            "ist kein Rechnungstyp des Profils " + std::string(profile_.label) +
                " (erlaubt: " + std::string(profile_.document_types) + ")");
    const Group* preceding = root_.Sub("BG-3");
    // Type 384 needs a preceding invoice (BG-3) with its number (BT-25). The next check asks the
    // same of any non-empty BG-3, whatever the type.
    if (type == "384" && !(preceding && preceding->Has("BT-25")))
        Add("BT-25", "", "fehlt: eine Rechnungskorrektur (384) nennt die berichtigte Rechnung");
    if (preceding && !preceding->Empty() && !preceding->Has("BT-25")) Add("BT-25", "", "fehlt");
    const Group* delivery = root_.Sub("BG-13");
    if (const Group* period = delivery ? delivery->Sub("BG-14") : nullptr) {
        std::string from = period->Value("BT-73"), to = period->Value("BT-74");
        // The dates are compared as text. This orders them correctly when both are written in the
        // same year-first, fixed-width form.
        if (!from.empty() && !to.empty() && to < from)
            Add("BT-74", to, "liegt vor dem Anfangsdatum " + from);
    }
    if (const Group* address = delivery ? delivery->Sub("BG-15") : nullptr;
        address && !address->Empty()) {
        if (!address->Has("BT-80"))
            Add("BT-80", "", "fehlt: eine Lieferanschrift braucht ihr Land");
        // The XRechnung rules also need the city and postcode of a delivery address; the country
        // is needed in every profile.
        if (xr_ && !address->Has("BT-77"))
            Add("BT-77", "", "fehlt: eine Lieferanschrift braucht ihren Ort");
        if (xr_ && !address->Has("BT-78"))
            Add("BT-78", "", "fehlt: eine Lieferanschrift braucht ihre Postleitzahl");
    }
    // Each malformed line of the payment terms text is reported on its own, with the expected form
    // as the message.
    for (const std::string& line : MalformedCashDiscounts(root_.Value("BT-20")))
        Add("BT-20", line, kCashDiscountForm);
    // An embedded document names its MIME code and file name (the schemas need both).
    const auto& documents = root_.All("BG-24");
    // MIME code and file name are asked for only when the document embeds a file (BT-125); a
    // reference alone needs neither.
    for (size_t i = 0; i < documents.size(); ++i)
        for (const char* term : {"BT-125-1", "BT-125-2"})
            if (documents[i].Has("BT-125") && !documents[i].Has(term))
                Add(term, "",
                    "Unterlage " + std::to_string(i + 1) + ": fehlt zur angehängten Datei");
}

// § 14 Abs. 4 Nr. 6 UStG asks every invoice for the time of supply, which the official rules only
// hint at: a delivery date, an invoicing period, or a period on every line.
void Checker::TimeOfSupply() {
    // The checks are tried in order: delivery date, then a period start or end, then a period on
    // every line, then the caller's setting. The first one that holds ends the method.
    const Group* delivery = root_.Sub("BG-13");
    const Group* period = delivery ? delivery->Sub("BG-14") : nullptr;
    if (delivery && delivery->Has("BT-72")) return;
    if (period && (period->Has("BT-73") || period->Has("BT-74"))) return;
    const auto& lines = LineGroups();
    // An invoice without lines cannot meet the rule through its lines, because `every_line` starts
    // false.
    bool every_line = !lines.empty();
    for (const Group& line : lines) {
        const Group* p = line.Sub("BG-26");
        if (!p || !(p->Has("BT-134") || p->Has("BT-135"))) every_line = false;
    }
    if (every_line) return;
    // The flag on the invoice is set only when no date or period was found and the setting says
    // "Rechnungsdatum".
    if (root_.Value("Leistungszeitpunkt") == "Rechnungsdatum") {
        inv_.supplied_on_issue_date = true;
        return;
    }
    Add("BT-72", "",
        "fehlt: eine Rechnung nennt den Zeitpunkt der Lieferung oder Leistung (§ 14 Abs. 4 Nr. 6 "
        "UStG): das Lieferdatum (BT-72), den Rechnungszeitraum (BG-14 mit BT-73 und BT-74) oder "
        "an jeder Position ihren Zeitraum (BG-26 mit BT-134 und BT-135); ist es stets das "
        "Rechnungsdatum, sagt das die Einstellung Leistungszeitpunkt=Rechnungsdatum des "
        "Rechnungsstellers");
}

void Checker::CategoryRate(const std::string& cat_term, const std::string& rate_term,
                           const std::string& category, const std::optional<Decimal>& rate,
                           bool document, const std::string& where) {
    // An unknown category leads to no rate check and no small-business check here.
    const VatCategoryInfo* c = FindVatCategory(category);
    if (!c) return;  // the value's own check names it
    // Named only for a problem: every line passes here.
    const auto named = [&] {
        return "bei der Kategorie " + category + " (" + std::string(c->name) + ")";
    };
    // Document-level allowances and charges follow the category's document rule, lines its line
    // rule. The same category may rule differently in each place.
    const RateRule rule = document ? c->document_rate : c->line_rate;
    // At most one rate problem is raised per call. For example, under rule Positive a missing rate
    // gives "fehlt", a rate of 0 gives "muss … über 0 sein", and 7 passes. Under rule None any
    // given rate is a problem.
    if (rule == RateRule::None) {
        if (rate) Add(rate_term, rate->Text(), where + named() + " steht kein Satz");
    } else if (!rate) {
        Add(rate_term, "", where + "fehlt");
    } else if (rule == RateRule::Positive && !(*rate > Decimal())) {
        Add(rate_term, rate->Text(), where + "muss " + named() + " über 0 sein");
    } else if (rule == RateRule::Zero && !rate->IsZero()) {
        Add(rate_term, rate->Text(), where + "muss " + named() + " 0 sein");
    } else if (rule == RateRule::NotNegative && rate->Negative()) {
        Add(rate_term, rate->Text(), where + "darf " + named() + " nicht negativ sein");
    }
    // Independently of the rate, a small business may invoice only category E.
    if (inv_.small_business && category != "E")
        Add(cat_term, category,
            where + "ein Kleinunternehmer (§ 19 UStG) stellt nur die Kategorie E in Rechnung");
}

// Term ids are counted from the group's first term. A document charge (first 99) has amount BT-99,
// base BT-100, percentage BT-101, category BT-102, rate BT-103, reason BT-104 and code BT-105. A
// line allowance (first 136) has amount BT-136, base 137, percentage 138, reason 139 and code 140,
// and has no category or rate.
bool Checker::ReadAllowanceCharge(const Group& g, bool charge, bool document,
                                  const std::string& where, AllowanceCharge& out) {
    // BG-20: BT-92..98, BG-21: BT-99..105, BG-27: BT-136..140, BG-28: BT-141..145.
    int first = document ? (charge ? 99 : 92) : (charge ? 141 : 136);
    auto id = [first](int offset) { return "BT-" + std::to_string(first + offset); };
    std::string amount = id(0), base = id(1), percent = id(2);
    std::string reason = document ? id(5) : id(3), code = document ? id(6) : id(4);
    out.charge = charge;
    out.base = DecimalOf(g.Find(base));
    out.percent = DecimalOf(g.Find(percent));
    out.reason = g.Value(reason);
    out.reason_code = g.Value(code);
    bool ok = true;
    // Exactly one of base and percentage given is a problem. The term reported is the one that is
    // missing.
    if (out.base.has_value() != out.percent.has_value()) {
        Add(out.base ? percent : base, "",
            where + "fehlt: Grundbetrag und Prozentsatz stehen nur zusammen");
        ok = false;
    }
    std::optional<Decimal> given = DecimalOf(g.Find(amount));
    // With base and percentage the amount is always the computed figure, rounded to two places.
    // For example, base 200 and 2.5 % give 5.00; a given 5.01 is reported, and 5.00 is used
    // anyway.
    if (out.base && out.percent) {
        Decimal figure = (*out.base * *out.percent).Divide(Decimal::FromInt(100), 2);
        if (given && *given != figure)
            Add(amount, given->Fixed(2),
                where + "ist nicht Grundbetrag × Prozentsatz / 100 = " + figure.Fixed(2));
        out.amount = figure;
    } else if (given) {
        out.amount = *given;
    } else {
        Add(amount, "", where + "fehlt (oder Grundbetrag und Prozentsatz)");
        ok = false;
    }
    // Either the reason text or its code is enough.
    if (out.reason.empty() && out.reason_code.empty()) {
        Add(reason, "", where + "fehlt (oder der Code " + code + ")");
        ok = false;
    }
    // Only document-level groups carry a category and rate, at offsets 3 and 4 from the first
    // term.
    if (document) {
        out.category = g.Value(id(3));
        out.rate = DecimalOf(g.Find(id(4)));
    }
    // False when a needed part is missing. `out` is still filled as far as it could be; its amount
    // is left untouched when neither an amount nor base and percentage were given.
    return ok;
}

// Builds one Line in `inv_.lines` per input line, in input order, checking each as it goes.
// Breakdown and Totals later work only from these Line values.
void Checker::Lines() {
    const std::vector<Group>& lines = LineGroups();
    if (lines.empty()) return;
    const Group* delivery = root_.Sub("BG-13");
    const Group* period = delivery ? delivery->Sub("BG-14") : nullptr;
    std::string from = period ? period->Value("BT-73") : "",
                to = period ? period->Value("BT-74") : "";
    // The vector is reserved on top of what it already holds, since lines are appended.
    inv_.lines.reserve(inv_.lines.size() + lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const Group& g = lines[i];
        std::string where = At(i) + ": ";
        Line line;
        Group none;
        const Group* price = g.Sub("BG-29");
        const Group* vat = g.Sub("BG-30");
        const Group* item = g.Sub("BG-31");
        const Group* lp = g.Sub("BG-26");
        if (!price) price = &none;
        if (!vat) vat = &none;
        if (!item) item = &none;
        if (!lp) lp = &none;
        // Copied where given, not through a copy of each value (the line's texts start empty).
        const auto text = [](const Group& in, std::string_view id, std::string& out) {
            if (const std::string* v = in.Find(id)) out = *v;
        };
        text(g, "BT-126", line.id);
        text(g, "BT-127", line.note);
        // A missing or unreadable quantity or price counts as 0.
        line.quantity = NumberOr(g.Find("BT-129"));
        text(g, "BT-130", line.unit);
        line.price = NumberOr(price->Find("BT-146"));
        line.base_quantity = DecimalOf(price->Find("BT-149"));
        text(*price, "BT-150", line.base_unit);
        text(*vat, "BT-151", line.category);
        line.rate = DecimalOf(vat->Find("BT-152"));
        text(*item, "BT-153", line.name);
        text(*item, "BT-154", line.description);
        text(*item, "BT-155", line.seller_item_id);
        text(*lp, "BT-134", line.period_start);
        text(*lp, "BT-135", line.period_end);

        if (line.price.Negative())
            Add("BT-146", line.price.Text(), where + "darf nicht negativ sein");
        if (line.base_quantity && !(*line.base_quantity > Decimal()))
            Add("BT-149", line.base_quantity->Text(), where + "muss größer als 0 sein");
        // A base quantity's unit, when given, must be the same unit as the quantity's.
        if (!line.base_unit.empty() && line.base_unit != line.unit)
            Add("BT-150", line.base_unit, where + "muss die Einheit der Menge (BT-130) sein");
        CategoryRate("BT-151", "BT-152", line.category, line.rate, false, where);
        if (!line.period_start.empty() && !line.period_end.empty() &&
            line.period_end < line.period_start)
            Add("BT-135", line.period_end,
                where + "liegt vor dem Anfangsdatum " + line.period_start);
        // A line period that is present and not empty needs at least its start or its end.
        if (lp->Empty() == false && line.period_start.empty() && line.period_end.empty())
            Add("BT-134", "", where + "fehlt: ein Zeitraum braucht Anfang oder Ende");
        // A line period must lie within the invoice period, on each side for which both dates are
        // given.
        if (!from.empty() && !line.period_start.empty() && line.period_start < from)
            Add("BT-134", line.period_start,
                where + "liegt vor dem Rechnungszeitraum (ab " + from + ")");
        if (!to.empty() && !line.period_end.empty() && line.period_end > to)
            Add("BT-135", line.period_end,
                where + "liegt nach dem Rechnungszeitraum (bis " + to + ")");

        // The net amount is quantity × price, divided by the base quantity when that is positive,
        // to two places; then allowances are subtracted and charges added. For example, 3 × 10.00
        // with base quantity 2 gives 15.00; a 1.50 allowance makes it 13.50.
        Decimal gross = line.quantity * line.price;
        line.net = line.base_quantity && *line.base_quantity > Decimal()
                       ? gross.Divide(*line.base_quantity, 2)
                       : gross.Round(2);
        for (const char* kind : {"BG-27", "BG-28"}) {
            bool charge = std::string_view(kind) == "BG-28";
            for (const Group& ac : g.All(kind)) {
                AllowanceCharge a;
                ReadAllowanceCharge(ac, charge, false, where, a);
                if (charge) {
                    line.net += a.amount;
                    line.charges.push_back(a);
                } else {
                    line.net -= a.amount;
                    line.allowances.push_back(a);
                }
            }
        }
        // A given BT-131 that differs from the computed net is reported; the computed net is what
        // counts.
        Computed("BT-131", g.Find("BT-131"), line.net, where);
        // Lines with sub-lines are the root's own (LinesKeptAsRead): SubLines fills them in.
        if (!g.All("BG-DEX-01").empty() && !read_lines_) {
            Decimal parts = SubLines(root_.groups.find("BG-25")->second[i], At(i), 1);
            if (parts != line.net)
                Add("BG-DEX-01", parts.Fixed(2),
                    where +
                        "die Unterpositionen ergeben zusammen nicht den Nettobetrag der "
                        "Position " +
                        line.net.Fixed(2));
        }
        inv_.lines.push_back(std::move(line));
    }
}

// The extension's sub-invoice lines below `parent`, `level` deep: each names its VAT category
// (BR-DEX-03) and has the net amount of its quantity and price, or of its own sub-lines, which
// must add up to it (BR-DEX-02). They count in no total; their sum, the parent's net amount.
Decimal Checker::SubLines(Group& parent, const std::string& label, int level) {
    // An absent BG-DEX-01 gives a sum of 0, so a parent without sub-lines adds nothing.
    Decimal sum;
    auto it = parent.groups.find("BG-DEX-01");
    if (it == parent.groups.end()) return sum;
    // Level 1 holds the line's direct sub-lines. Past kSubLineLevels the deeper sub-lines are
    // reported once and count as 0 towards the parent.
    if (level > kSubLineLevels) {
        Add("BG-DEX-01", "",
            label + ": Unterpositionen stehen höchstens " + std::to_string(kSubLineLevels) +
                " Ebenen tief");
        return sum;
    }
    for (size_t k = 0; k < it->second.size(); ++k) {
        Group& g = it->second[k];
        const std::string at = label + "." + std::to_string(k + 1);
        const std::string where = at + ": ";
        Group none;
        if (!g.Has("BT-126")) Add("BT-126", "", where + "fehlt");
        // A sub-line without BG-30 gains none; it is reported as having no category.
        Group* vat = g.groups.count("BG-30") ? &g.Ensure("BG-30") : nullptr;
        std::string category = vat ? vat->Value("BT-151") : "";
        if (category.empty()) {
            Add("BT-151", "", where + "fehlt: jede Unterposition nennt ihre Umsatzsteuerkategorie");
        } else {
            const VatCategoryInfo* c = FindVatCategory(category);
            // As in Defaults, a zero-rate category gets rate "0" when no rate is given, before the
            // rate is checked.
            if (c && c->line_rate == RateRule::Zero) vat->terms.emplace("BT-152", "0");
            CategoryRate("BT-151", "BT-152", category, DecimalOf(vat->Find("BT-152")), false,
                         where);
        }
        const Group* price = g.Sub("BG-29");
        if (!price) price = &none;
        auto quantity = DecimalOf(g.Find("BT-129"));
        auto amount = DecimalOf(price->Find("BT-146"));
        auto base = DecimalOf(price->Find("BT-149"));
        bool parts = !g.All("BG-DEX-01").empty();
        Decimal net;
        // A sub-line's own net is computed the same way as a line's, but only when quantity and
        // price are both readable; otherwise it starts at 0.
        if (quantity && amount) {
            Decimal gross = *quantity * *amount;
            net = base && *base > Decimal() ? gross.Divide(*base, 2) : gross.Round(2);
            for (const char* kind : {"BG-27", "BG-28"}) {
                bool charge = std::string_view(kind) == "BG-28";
                for (const Group& ac : g.All(kind)) {
                    AllowanceCharge a;
                    ReadAllowanceCharge(ac, charge, false, where, a);
                    net += charge ? a.amount : Decimal() - a.amount;
                }
            }
        }
        // With its own sub-lines, a sub-line without quantity and price takes their sum as its net
        // amount. One with quantity and price must match that sum exactly.
        if (parts) {
            Decimal below = SubLines(g, at, level + 1);
            if (!(quantity && amount))
                net = below;
            else if (below != net)
                Add("BG-DEX-01", below.Fixed(2),
                    where + "die Unterpositionen ergeben zusammen nicht den Nettobetrag " +
                        net.Fixed(2));
        } else if (!(quantity && amount)) {
            // The missing term named is the price when a quantity is there, otherwise the
            // quantity.
            Add(quantity ? "BT-146" : "BT-129", "",
                where +
                    "fehlt: eine Unterposition nennt Menge und Preis oder hat selbst "
                    "Unterpositionen");
        }
        // The given BT-131 is compared first and then overwritten with the computed net, so later
        // readers of the group see the computed figure.
        Computed("BT-131", g.Find("BT-131"), net, where);
        g.terms["BT-131"] = net.Fixed(2);
        // Each sub-line adds its net once, whether it came from quantity and price or from its own
        // sub-lines.
        sum += net;
    }
    return sum;
}

// The extension's groups stand only in its profile.
void Checker::Extension() {
    // Under the extension profile nothing is checked; otherwise each use of BG-DEX-09 and each
    // line with sub-lines is reported.
    if (profile_.extension) return;
    const std::string where = "steht nur in einer XRechnung mit Erweiterung (Profil " +
                              std::string(Info(Profile::XRechnungExtension).word) + ")";
    if (!root_.All("BG-DEX-09").empty()) Add("BG-DEX-09", "", where);
    const auto& lines = LineGroups();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].All("BG-DEX-01").empty()) Add("BG-DEX-01", "", At(i) + ": " + where);
}

void Checker::Breakdown() {
    // Document-level allowances and charges are read, checked and stored in `inv_`, in input
    // order, before the breakdown sums them.
    for (const char* kind : {"BG-20", "BG-21"}) {
        bool charge = std::string_view(kind) == "BG-21";
        auto it = root_.groups.find(kind);
        if (it == root_.groups.end()) continue;
        for (size_t i = 0; i < it->second.size(); ++i) {
            const Group& g = it->second[i];
            std::string cat = charge ? "BT-102" : "BT-95", rate = charge ? "BT-103" : "BT-96";
            std::string where =
                std::string(charge ? "Zuschlag " : "Nachlass ") + std::to_string(i + 1) + ": ";
            AllowanceCharge a;
            ReadAllowanceCharge(g, charge, true, where, a);
            CategoryRate(cat, rate, a.category, a.rate, true, where);
            (charge ? inv_.charges : inv_.allowances).push_back(a);
        }
    }

    // BG-23: one entry per category and rate, in the order they first occur.
    auto entry = [this](const std::string& cat,
                        const std::optional<Decimal>& rate) -> VatBreakdown& {
        const VatCategoryInfo* c = FindVatCategory(cat);
        // A missing rate is keyed as 0, and so is any rate of a category whose line rule is None.
        // A given rate there does not split the entry.
        Decimal r = !rate || (c && c->line_rate == RateRule::None) ? Decimal() : *rate;
        for (VatBreakdown& v : inv_.vat)
            if (v.category == cat && v.rate == r) return v;
        inv_.vat.push_back({cat, r, {}, {}, {}, {}});
        return inv_.vat.back();
    };
    // Lines, allowances and charges without a category add to no breakdown entry. Allowances lower
    // the basis and charges raise it.
    for (const Line& l : inv_.lines)
        if (!l.category.empty()) entry(l.category, l.rate).basis += l.net;
    for (const AllowanceCharge& a : inv_.allowances)
        if (!a.category.empty()) entry(a.category, a.rate).basis -= a.amount;
    for (const AllowanceCharge& c : inv_.charges)
        if (!c.category.empty()) entry(c.category, c.rate).basis += c.amount;
    for (VatBreakdown& v : inv_.vat) {
        const VatCategoryInfo* c = FindVatCategory(v.category);
        // Tax is basis × rate / 100, to two places, and only for taxed categories; other
        // categories always owe 0. For example, basis 100.00 at rate 19 gives 19.00.
        v.tax = c && c->taxed ? (v.basis * v.rate).Divide(Decimal::FromInt(100), 2) : Decimal();
    }

    // The input's BG-23: exemption reasons, and figures that must be Vexo's.
    const auto& given = root_.All("BG-23");
    for (size_t i = 0; i < given.size(); ++i) {
        const Group& g = given[i];
        std::string where = "Aufschlüsselung " + std::to_string(i + 1) + ": ";
        std::string cat = g.Value("BT-118");
        if (cat.empty()) {
            Add("BT-118", "", where + "fehlt");
            continue;
        }
        auto rate = DecimalOf(g.Find("BT-119"));
        VatBreakdown* match = nullptr;
        for (VatBreakdown& v : inv_.vat)
            if (v.category == cat && (!rate || v.rate == *rate)) match = match ? match : &v;
        if (!match) {
            Add("BT-118", cat,
                where + "keine Position, kein Nachlass und kein Zuschlag hat diese Kategorie" +
                    std::string(rate ? " mit diesem Satz" : ""));
            continue;
        }
        // The reason is taken from the input only where given. A second input entry matching the
        // same computed entry overwrites what the first set.
        if (g.Has("BT-120")) match->reason = g.Value("BT-120");
        if (g.Has("BT-121")) match->reason_code = g.Value("BT-121");
        // Only given figures are compared; the breakdown itself always uses the computed basis and
        // tax.
        Computed("BT-116", g.Find("BT-116"), match->basis, where);
        Computed("BT-117", g.Find("BT-117"), match->tax, where);
    }
    // Reason rules run on the computed entries, so they apply even when the input has no BG-23.
    for (VatBreakdown& v : inv_.vat) {
        const VatCategoryInfo* c = FindVatCategory(v.category);
        if (!c) continue;
        bool reason = !v.reason.empty() || !v.reason_code.empty();
        if (c->reason == ReasonRule::Forbidden && reason)
            Add("BT-120", v.reason.empty() ? v.reason_code : v.reason,
                "bei der Kategorie " + v.category + " (" + std::string(c->name) +
                    ") gibt es keinen Befreiungsgrund");
        // A required reason that is missing is filled from the category's default, or from the
        // small-business text for category E; otherwise it is reported.
        if (reason || c->reason != ReasonRule::Required) continue;
        if (!c->default_reason.empty()) {
            v.reason = c->default_reason;
            v.reason_code = c->default_reason_code;
        } else if (v.category == "E" && inv_.small_business) {
            v.reason = "Kein Ausweis von Umsatzsteuer, da Kleinunternehmer gemäß § 19 UStG";
        } else {
            Add("BT-120", "",
                "fehlt: die Kategorie " + v.category + " (" + std::string(c->name) +
                    ") braucht den Befreiungsgrund, z. B. \"BG-23\": [{\"BT-118\": \"" +
                    v.category + "\", \"BT-120\": \"Steuerfrei nach § 4 Nr. 14 UStG\"}]");
        }
    }
}

// The parties' identifiers and the delivery each category asks for, and the categories that
// may not stand together.
void Checker::CategoryParties() {
    // The categories come from the computed breakdown, so they are the ones lines, allowances and
    // charges use. The set holds each category only once.
    std::set<std::string> cats;
    for (const VatBreakdown& v : inv_.vat) cats.insert(v.category);
    const Group* seller = root_.Sub("BG-4");
    const Group* buyer = root_.Sub("BG-7");
    const Group* representative = root_.Sub("BG-11");
    const Group* delivery = root_.Sub("BG-13");
    Group none;
    if (!seller) seller = &none;
    if (!buyer) buyer = &none;
    if (!representative) representative = &none;
    if (!delivery) delivery = &none;
    // The tax representative's VAT id counts as the seller's.
    bool seller_vat = seller->Has("BT-31") || representative->Has("BT-63");
    bool seller_tax = seller->Has("BT-32");
    bool buyer_vat = buyer->Has("BT-48");
    for (const std::string& cat : cats) {
        const VatCategoryInfo* c = FindVatCategory(cat);
        if (!c) continue;
        const std::string named = "bei der Kategorie " + cat + " (" + std::string(c->name) + ")";
        switch (c->seller) {
            case SellerTaxId::VatIdOrTaxNumber:
                if (!seller_vat && !seller_tax)
                    Add("BT-32", "",
                        "fehlt: " + named +
                            " ist die Steuernummer (BT-32) oder die USt-IdNr. (BT-31) des "
                            "Verkäufers nötig");
                break;
            case SellerTaxId::VatId:
                if (!seller_vat)
                    Add("BT-31", "", "fehlt: " + named + " ist die USt-IdNr. des Verkäufers nötig");
                break;
            case SellerTaxId::NoVatId:
                for (auto [party, term] :
                     {std::pair{seller, "BT-31"}, std::pair{representative, "BT-63"},
                      std::pair{buyer, "BT-48"}})
                    if (party->Has(term))
                        Add(term, party->Value(term),
                            "steht nicht in einer Rechnung " + named.substr(4));
                break;
            case SellerTaxId::Any: break;
        }
        // Some categories accept the buyer's legal registration id (BT-47) in place of the VAT id.
        if (c->buyer_vat_id && !buyer_vat && !(c->buyer_legal_id && buyer->Has("BT-47")))
            Add("BT-48", "",
                "fehlt: " + named + " ist die USt-IdNr. des Erwerbers nötig" +
                    (c->buyer_legal_id ? " (oder seine Registernummer BT-47)" : ""));
        if (c->delivery) {
            const Group* p = delivery->Sub("BG-14");
            const Group* a = delivery->Sub("BG-15");
            if (!delivery->Has("BT-72") && !(p && (p->Has("BT-73") || p->Has("BT-74"))))
                Add("BT-72", "",
                    "fehlt: " + named +
                        " ist das Lieferdatum oder der Rechnungszeitraum (BG-14) nötig");
            if (!(a && a->Has("BT-80")))
                Add("BT-80", "", "fehlt: " + named + " ist das Land der Lieferanschrift nötig");
        }
        // A category that must stand alone is reported once per category whenever the breakdown
        // holds any other category.
        if (c->alone && cats.size() > 1)
            Add("BT-151", cat,
                "die Kategorie " + cat + " (" + std::string(c->name) +
                    ") steht nicht neben anderen Kategorien");
        if (!c->not_beside.empty() && cats.count(std::string(c->not_beside)))
            Add("BT-151", cat,
                "die Kategorie " + cat + " (" + std::string(c->name) +
                    ") steht nicht neben der Kategorie " + std::string(c->not_beside));
        // Every country given in the seller's, buyer's, delivery and representative addresses must
        // be the category's country; absent addresses or countries are not checked.
        if (!c->country.empty()) {
            const Group* seller_address = seller->Sub("BG-5");
            const Group* buyer_address = buyer->Sub("BG-8");
            const Group* representative_address = representative->Sub("BG-12");
            for (auto [address, term] :
                 {std::pair{seller_address, "BT-40"}, std::pair{buyer_address, "BT-55"},
                  std::pair{delivery->Sub("BG-15"), "BT-80"},
                  std::pair{representative_address, "BT-69"}})
                if (address && address->Has(term) && address->Value(term) != c->country)
                    Add(term, address->Value(term),
                        named + " muss jedes Land der Rechnung " + std::string(c->country) +
                            " sein");
        }
    }
}

// UNTDID 4461's payment means by the group whose terms they carry (BR-DE-23..25, BR-61); the
// others (cash, online payment service, debit transfer, …) may name an account or none.
enum class MeansGroup { Transfer, Card, DirectDebit, Other };

// The table is scanned linearly. A code not in it, the empty code included, falls into Other.
MeansGroup GroupOfMeans(std::string_view code) {
    static constexpr std::pair<std::string_view, MeansGroup> kGroups[] = {
        {"30", MeansGroup::Transfer},   {"58", MeansGroup::Transfer},
        {"48", MeansGroup::Card},       {"54", MeansGroup::Card},
        {"55", MeansGroup::Card},       {"49", MeansGroup::DirectDebit},
        {"59", MeansGroup::DirectDebit}};
    for (const auto& [means, group] : kGroups)
        if (means == code) return group;
    return MeansGroup::Other;
}

// An absent or empty payment group is not checked at all.
void Checker::Payment() {
    const Group* pay = root_.Sub("BG-16");
    if (!pay || pay->Empty()) return;
    std::string means = pay->Value("BT-81");
    if (means.empty()) {
        // Without a means code nothing else in the group is checked.
        if (!xr_) Add("BT-81", "", "fehlt");  // XRechnung's own check has named it
        return;
    }
    const auto& accounts = pay->All("BG-17");
    const Group* card = pay->Sub("BG-18");
    const Group* debit = pay->Sub("BG-19");
    const MeansGroup group = GroupOfMeans(means);
    bool transfer = group == MeansGroup::Transfer;
    bool card_means = group == MeansGroup::Card;
    bool debit_means = group == MeansGroup::DirectDebit;
    // Every account must have an account id, but the IBAN test runs only for means 58.
    for (size_t i = 0; i < accounts.size(); ++i) {
        const std::string* iban = accounts[i].Find("BT-84");
        if (!iban)
            Add("BT-84", "", "fehlt im Konto " + std::to_string(i + 1));
        else if (means == "58" && !IbanValid(*iban))
            Add("BT-84", *iban, "ist keine gültige IBAN (Prüfziffer oder Aufbau falsch)");
    }
    if (transfer && accounts.empty())
        Add("BT-84", "", "fehlt: eine Überweisung (" + means + ") nennt das Konto (BG-17)");
    // Card and direct-debit payments may not carry an account.
    if ((card_means || debit_means) && !accounts.empty())
        Add("BG-17", "", "steht nicht bei der Zahlungsart " + means);
    if (card_means && !(card && card->Has("BT-87")))
        Add("BT-87", "", "fehlt: eine Kartenzahlung (" + means + ") nennt die Karte (BG-18)");
    if (!card_means && card && !card->Empty())
        Add("BG-18", "", "steht nicht bei der Zahlungsart " + means);
    // More than 10 characters of the card number are refused, in any profile and for any means
    // code.
    if (card && card->Has("BT-87") && card->Value("BT-87").size() > 10)
        Add("BT-87", card->Value("BT-87"), "höchstens die letzten 10 Zeichen der Kartennummer");
    // Means 59 needs all three direct-debit terms, each reported on its own, and only then is the
    // debited account tested as an IBAN.
    if (means == "59") {
        for (const char* t : {"BT-89", "BT-90", "BT-91"})
            if (!(debit && debit->Has(t))) Add(t, "", "fehlt: eine SEPA-Lastschrift (59) nennt es");
    }
    if (debit && debit->Has("BT-91") && means == "59" && !IbanValid(debit->Value("BT-91")))
        Add("BT-91", debit->Value("BT-91"),
            "ist keine gültige IBAN (Prüfziffer oder Aufbau falsch)");
    // Direct-debit details are refused under any means code not in the DirectDebit group.
    if (!debit_means && debit && !debit->Empty())
        Add("BG-19", "", "steht nicht bei der Zahlungsart " + means);
}

void Checker::Computed(const std::string& term, const std::string* given, const Decimal& figure,
                       const std::string& where) {
    // A figure that is not given is not checked. A given text that does not parse is reported the
    // same way as a wrong figure.
    if (!given) return;
    auto d = Decimal::Parse(*given);
    if (d && *d == figure) return;
    // Run finds these problems by this message text, so its wording must change in both places
    // together.
    Add(term, *given, where + "stimmt nicht mit Vexos Betrag " + figure.Fixed(2) + " überein");
}

void Checker::Totals() {
    for (const Line& l : inv_.lines) inv_.line_total += l.net;
    for (const AllowanceCharge& a : inv_.allowances) inv_.allowance_total += a.amount;
    for (const AllowanceCharge& c : inv_.charges) inv_.charge_total += c.amount;
    for (const VatBreakdown& v : inv_.vat) inv_.vat_total += v.tax;
    inv_.without_vat = inv_.line_total - inv_.allowance_total + inv_.charge_total;
    inv_.with_vat = inv_.without_vat + inv_.vat_total;
    const Group* totals = root_.Sub("BG-22");
    Group none;
    if (!totals) totals = &none;
    // A missing or unreadable prepaid amount or rounding amount counts as 0.
    inv_.paid = NumberOr(totals->Find("BT-113"));
    inv_.rounding = NumberOr(totals->Find("BT-114"));
    inv_.due = inv_.with_vat - inv_.paid + inv_.rounding;
    // BR-DEX-09: what third parties received for the seller is due as well.
    for (const Group& g : root_.All("BG-DEX-09")) inv_.due += NumberOr(g.Find("BT-DEX-002"));
    Computed("BT-106", totals->Find("BT-106"), inv_.line_total);
    Computed("BT-107", totals->Find("BT-107"), inv_.allowance_total);
    Computed("BT-108", totals->Find("BT-108"), inv_.charge_total);
    Computed("BT-109", totals->Find("BT-109"), inv_.without_vat);
    Computed("BT-110", totals->Find("BT-110"), inv_.vat_total);
    Computed("BT-112", totals->Find("BT-112"), inv_.with_vat);
    Computed("BT-115", totals->Find("BT-115"), inv_.due);
}

void Checker::Run() {
    // Problems already in the list belong to the caller and are never removed.
    size_t before = problems_.size();
    CheckValues(root_);
    // Only CheckValues counts towards this; problems from later steps do not.
    bool values_ok = problems_.size() == before;
    Defaults();
    CheckRequired(root_, "", "");
    Parties();
    Document();
    Extension();
    TimeOfSupply();
    Lines();
    Breakdown();
    CategoryParties();
    Payment();
    Totals();
    // Figures from values that did not read are no figures: the value's own problem says it.
    if (!values_ok) {
        std::vector<Problem> kept;
        for (size_t i = 0; i < problems_.size(); ++i)
            if (i < before ||
                problems_[i].what.find("stimmt nicht mit Vexos Betrag") == std::string::npos)
                kept.push_back(problems_[i]);
        problems_ = std::move(kept);
    }
}

// Checks the profile, syntax and specification id against each other first, then runs the Checker.
// All problems end up in the same list, the early ones first.
void CompleteWith(Invoice& invoice, const std::vector<Group>* read_lines, Profile profile,
                  Syntax syntax, std::vector<Problem>& problems) {
    const std::vector<Group>& lines = read_lines ? *read_lines : invoice.root.All("BG-25");
    const ProfileInfo& info = Info(profile);
    // A profile that is only read is reported, and the checks go on regardless.
    if (!info.written)
        problems.push_back(
            {"Profil", "Profil der E-Rechnung", std::string(info.word),
             std::string(info.label) +
                 " wird von Vexo nur gelesen, nicht geschrieben; geschrieben werden " +
                 WrittenWords()});
    if (!Allows(info, syntax))
        problems.push_back({"Syntax", "Syntax der E-Rechnung",
                            syntax == Syntax::Ubl ? "ubl" : "cii",
                            std::string(info.label) + " wird nur als " +
                                (info.cii ? "CII" : "UBL") + " geschrieben"});
    // BT-24 is compared only when given; an absent one raises nothing here.
    if (std::string spec = TopValue(invoice.root, "BT-24"); !spec.empty()) {
        std::string own(info.specification);
        if (spec != own)
            problems.push_back({"BT-24", std::string(GermanName("BT-24")), spec,
                                "stimmt nicht mit dem Profil überein (" + own + ")"});
    }
    // XRechnung's extension has sub-invoice lines and third-party payments in UBL only (in CII
    // its rules warn of sub-lines, BR-DEX-15), and UBL's CreditNote no place for the payments.
    bool sub_lines = false;
    // Sub-lines are looked for in the read lines when given, otherwise in the root's own lines.
    for (const Group& line : lines) sub_lines = sub_lines || !line.All("BG-DEX-01").empty();
    bool third_party = !invoice.root.All("BG-DEX-09").empty();
    if (info.extension && syntax == Syntax::Cii && (sub_lines || third_party))
        problems.push_back({sub_lines ? "BG-DEX-01" : "BG-DEX-09",
                            std::string(GermanName(sub_lines ? "BG-DEX-01" : "BG-DEX-09")), "",
                            "XRechnung schreibt Unterpositionen und Zahlungen durch Dritte nur in "
                            "UBL (--syntax ubl)"});
    if (info.extension && syntax == Syntax::Ubl && third_party &&
        invoice.root.Value("BT-3") == "381")
        problems.push_back({"BG-DEX-09", std::string(GermanName("BG-DEX-09")), "",
                            "eine Gutschrift (381) in UBL hat keinen Platz für Zahlungen durch "
                            "Dritte"});
    // More than one preceding invoice is reported only for CII.
    if (syntax == Syntax::Cii && invoice.root.All("BG-3").size() > 1)
        problems.push_back({"BG-3", std::string(GermanName("BG-3")), "",
                            "CII nennt nur eine vorausgegangene Rechnung; mehrere stehen in UBL"});
    // The checker lives only for this call, so the references it holds need not outlive it.
    Checker(invoice, profile, problems, read_lines).Run();
}

}  // namespace

// The lines are the root's own, so every line default is written into them.
void Complete(Invoice& invoice, Profile profile, Syntax syntax, std::vector<Problem>& problems) {
    CompleteWith(invoice, nullptr, profile, syntax, problems);
}

// True only when no default Defaults or SubLines would write into a line is needed. A small
// business, a line without BT-126, a line with sub-lines, an empty BG-30 list, or a zero-rate
// category without BT-152 each make it false. A line without BG-30 needs nothing.
bool LinesKeptAsRead(const Group& root) {
    if (root.Value("Kleinunternehmer") == "true") return false;
    for (const Group& line : root.All("BG-25")) {
        if (!line.Has("BT-126") || !line.All("BG-DEX-01").empty()) return false;
        auto vat = line.groups.find("BG-30");
        if (vat == line.groups.end()) continue;
        if (vat->second.empty()) return false;
        const VatCategoryInfo* c = FindVatCategory(vat->second.front().Value("BT-151"));
        if (c && c->line_rate == RateRule::Zero && !vat->second.front().Has("BT-152")) return false;
    }
    return true;
}

// Meant for lines for which LinesKeptAsRead holds, since nothing here fills in their defaults;
// `lines` must stay alive for the whole call.
void CompleteReadLines(Invoice& invoice, const std::vector<Group>& lines, Profile profile,
                       Syntax syntax, std::vector<Problem>& problems) {
    CompleteWith(invoice, &lines, profile, syntax, problems);
}

}  // namespace vexo::einvoice
