#include "vat_categories.h"

#include <iterator>

namespace vexo::einvoice {

namespace {

using R = RateRule;
using Why = ReasonRule;
using Seller = SellerTaxId;

// clang-format off
// Columns: code, name; rate of a line, of a document allowance or charge; taxed; exemption
// reason with its default text and code; the seller's tax identity; the buyer's VAT id (or its
// registration); delivery date and country; alone; not beside; the one country.
constexpr VatCategoryInfo kCategories[] = {
    {"S", "Normalsatz oder ermäßigter Satz", R::Positive, R::Positive, true,
     Why::Forbidden, {}, {}, Seller::VatIdOrTaxNumber},
    {"Z", "Nullsatz", R::Zero, R::Zero, false,
     Why::Forbidden, {}, {}, Seller::VatIdOrTaxNumber},
    {"E", "steuerbefreit", R::Zero, R::Zero, false,
     Why::Required, {}, {}, Seller::VatIdOrTaxNumber},
    {"AE", "Steuerschuldnerschaft des Leistungsempfängers", R::Zero, R::Zero, false,
     Why::Required, "Steuerschuldnerschaft des Leistungsempfängers", "VATEX-EU-AE",
     Seller::VatIdOrTaxNumber, true, true},
    {"K", "innergemeinschaftliche Lieferung", R::Zero, R::Zero, false,
     Why::Required, "Steuerfreie innergemeinschaftliche Lieferung", "VATEX-EU-IC",
     Seller::VatId, true, false, true},
    {"G", "Ausfuhr in ein Land außerhalb der EU", R::Zero, R::Zero, false,
     Why::Required, "Steuerfreie Ausfuhrlieferung", "VATEX-EU-G", Seller::VatId},
    {"O", "nicht steuerbar", R::None, R::None, false,
     Why::Required, "Nicht steuerbar", "VATEX-EU-O", Seller::NoVatId,
     false, false, false, true},
    // The Canary Islands' IGIC: a line's rate above 0, an allowance's or charge's 0 or more.
    {"L", "IGIC, Kanarische Inseln", R::Positive, R::NotNegative, true,
     Why::Forbidden, {}, {}, Seller::VatIdOrTaxNumber},
    // Ceuta's and Melilla's IPSI.
    {"M", "IPSI, Ceuta und Melilla", R::NotNegative, R::NotNegative, true,
     Why::Forbidden, {}, {}, Seller::VatIdOrTaxNumber},
    // Italy's split payment: domestic Italian invoices only, never beside the standard rate.
    {"B", "Split Payment, Italien", R::Any, R::Any, true,
     Why::Optional, {}, {}, Seller::Any,
     false, false, false, false, "S", "IT"},
};
// clang-format on

}  // namespace

const VatCategoryInfo* FindVatCategory(std::string_view code) {
    for (const VatCategoryInfo& c : kCategories)
        if (c.code == code) return &c;
    return nullptr;
}

VatCategoryRows VatCategories() {
    return {std::begin(kCategories), std::end(kCategories)};
}

const std::string& VatCategoryCodes() {
    static const std::string codes = [] {
        std::string text;
        for (const VatCategoryInfo& c : kCategories)
            text += (text.empty() ? "" : ", ") + std::string(c.code);
        return text;
    }();
    return codes;
}

}  // namespace vexo::einvoice
