// The tree the writers walk: the input as completed, with Vexo's figures in the places of the
// computed terms, in the form the XML takes.

#include "model.h"
#include "terms.h"

namespace vexo::einvoice {
namespace {

void Put(Group& g, const std::string& id, const std::string& value) {
    if (value.empty())
        g.terms.erase(id);
    else
        g.terms[id] = value;
}

void Put(Group& g, const std::string& id, const std::optional<Decimal>& value, bool amount) {
    if (!value)
        g.terms.erase(id);
    else
        g.terms[id] = amount ? value->Fixed(2) : value->Text();
}

// BG-20/21/27/28 from their figures; `first` is the amount's term number.
void PutAllowanceCharge(Group& g, const AllowanceCharge& a, int first, bool document) {
    auto id = [first](int offset) { return "BT-" + std::to_string(first + offset); };
    Put(g, id(0), a.amount.Fixed(2));
    Put(g, id(1), a.base, true);
    Put(g, id(2), a.percent, false);
    if (document) {
        Put(g, id(3), a.category);
        Put(g, id(4), a.category == "O" ? std::nullopt : a.rate, false);
    }
}

}  // namespace

Group Written(const Invoice& inv, Profile profile, std::string_view number,
              std::string_view issue_date) {
    Group root = inv.root;
    root.terms["BT-1"] = std::string(number);
    root.terms["BT-2"] = std::string(issue_date);
    root.terms.erase("BT-24");
    Group& process = root.Ensure("BG-2");
    process.terms.clear();
    const ProfileInfo& info = Info(profile);
    if (!info.process.empty()) process.terms["BT-23"] = std::string(info.process);
    process.terms["BT-24"] = std::string(info.specification);

    auto& lines = root.groups["BG-25"];
    for (size_t i = 0; i < lines.size() && i < inv.lines.size(); ++i) {
        const Line& l = inv.lines[i];
        Group& g = lines[i];
        Put(g, "BT-129", l.quantity.Text());
        Put(g, "BT-131", l.net.Fixed(2));
        Group& price = g.Ensure("BG-29");
        Put(price, "BT-146", l.price.Text());
        Put(price, "BT-149", l.base_quantity, false);
        // The base quantity's unit is the quantity's (BR-DE: the same unit).
        Put(price, "BT-150", l.base_quantity ? l.unit : std::string());
        Group& vat = g.Ensure("BG-30");
        Put(vat, "BT-151", l.category);
        Put(vat, "BT-152", l.category == "O" ? std::nullopt : l.rate, false);
        auto& allowances = g.groups["BG-27"];
        for (size_t k = 0; k < allowances.size() && k < l.allowances.size(); ++k)
            PutAllowanceCharge(allowances[k], l.allowances[k], 136, false);
        auto& charges = g.groups["BG-28"];
        for (size_t k = 0; k < charges.size() && k < l.charges.size(); ++k)
            PutAllowanceCharge(charges[k], l.charges[k], 141, false);
    }
    auto& allowances = root.groups["BG-20"];
    for (size_t k = 0; k < allowances.size() && k < inv.allowances.size(); ++k)
        PutAllowanceCharge(allowances[k], inv.allowances[k], 92, true);
    auto& charges = root.groups["BG-21"];
    for (size_t k = 0; k < charges.size() && k < inv.charges.size(); ++k)
        PutAllowanceCharge(charges[k], inv.charges[k], 99, true);

    auto& breakdown = root.groups["BG-23"];
    breakdown.clear();
    for (const VatBreakdown& v : inv.vat) {
        Group g;
        Put(g, "BT-116", v.basis.Fixed(2));
        Put(g, "BT-117", v.tax.Fixed(2));
        Put(g, "BT-118", v.category);
        Put(g, "BT-119", v.rate.Text());
        Put(g, "BT-120", v.reason);
        Put(g, "BT-121", v.reason_code);
        breakdown.push_back(std::move(g));
    }

    Group& totals = root.Ensure("BG-22");
    bool paid = totals.Has("BT-113"), rounding = totals.Has("BT-114");
    Put(totals, "BT-106", inv.line_total.Fixed(2));
    Put(totals, "BT-107", inv.allowances.empty() ? "" : inv.allowance_total.Fixed(2));
    Put(totals, "BT-108", inv.charges.empty() ? "" : inv.charge_total.Fixed(2));
    Put(totals, "BT-109", inv.without_vat.Fixed(2));
    Put(totals, "BT-110", inv.vat_total.Fixed(2));
    Put(totals, "BT-112", inv.with_vat.Fixed(2));
    Put(totals, "BT-113", paid ? inv.paid.Fixed(2) : "");
    Put(totals, "BT-114", rounding ? inv.rounding.Fixed(2) : "");
    Put(totals, "BT-115", inv.due.Fixed(2));
    return root;
}

}  // namespace vexo::einvoice
