#pragma once

// The one table of the VAT categories (UNTDID 5305 as EN 16931 uses it: BT-95, BT-102, BT-118,
// BT-151): the rate each allows, how its tax is figured, its exemption reason and the parties'
// identifiers it asks for, as the official rules BR-S-*, BR-Z-*, BR-E-*, BR-AE-*, BR-IC-*,
// BR-G-*, BR-O-*, BR-AF-*, BR-AG-* and BR-B-* say. The checker walks it.

#include <string>
#include <string_view>

namespace vexo::einvoice {

enum class RateRule {
    Positive,     // greater than 0
    Zero,         // 0; put in when left out
    None,         // no rate is given or written
    NotNegative,  // 0 or greater
    Any,          // any rate: the rules set none
};

enum class ReasonRule {
    Forbidden,  // no exemption reason (BT-120, BT-121)
    Optional,
    Required,  // a text or a code; the default below is put in where there is one
};

// What the seller must (or must not) show of its tax identity; the seller's tax representative's
// VAT identifier (BT-63) stands for the seller's own.
enum class SellerTaxId {
    VatIdOrTaxNumber,  // BT-31 or BT-32 (or BT-63)
    VatId,             // BT-31 (or BT-63)
    NoVatId,           // neither BT-31 nor BT-63, and the buyer no BT-48
    Any,
};

struct VatCategoryInfo {
    std::string_view code;   // "S"
    std::string_view name;   // German
    RateRule line_rate;      // BT-152
    RateRule document_rate;  // BT-96, BT-103
    bool taxed = false;      // BT-117 = BT-116 × BT-119 / 100; otherwise 0
    ReasonRule reason = ReasonRule::Optional;
    std::string_view default_reason = {},
                     default_reason_code = {};  // BT-120, BT-121 when none is given
    SellerTaxId seller = SellerTaxId::Any;
    bool buyer_vat_id = false;         // the buyer's VAT identifier BT-48 is needed …
    bool buyer_legal_id = false;       // … or, where this is set, its registration BT-47
    bool delivery = false;             // BT-72 or BG-14, and the deliver-to country BT-80
    bool alone = false;                // no other category beside it
    std::string_view not_beside = {};  // a category that may not stand beside it
    std::string_view country = {};     // every country of the invoice is this one
};

// Whether the XML carries a rate for the category (not so for O).
inline bool WritesRate(const VatCategoryInfo& c) {
    return c.line_rate != RateRule::None;
}

// The row of a category code, or nullptr.
const VatCategoryInfo* FindVatCategory(std::string_view code);
// Every row, for (const VatCategoryInfo& c : VatCategories()).
struct VatCategoryRows {
    const VatCategoryInfo* first;
    const VatCategoryInfo* last;
    const VatCategoryInfo* begin() const { return first; }
    const VatCategoryInfo* end() const { return last; }
};
VatCategoryRows VatCategories();
// The codes, for messages: "S, Z, E, AE, K, G, O, L, M, B".
const std::string& VatCategoryCodes();

}  // namespace vexo::einvoice
