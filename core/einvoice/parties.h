#pragma once

// The parties of an invoice by their role, each with the ids of its terms, so that a party is
// declared once for every syntax (cii.cpp, ubl.cpp) instead of once per party. An empty id: the
// role has no such term.

#include <string_view>

namespace vexo::einvoice {

struct PartyRole {
    std::string_view role;   // German, for messages
    std::string_view group;  // BG-4
    std::string_view name, trading_name, id, legal_id, vat_id, tax_number, legal_info,
        electronic_address;
    std::string_view address;  // the postal address' group
    std::string_view line1, line2, line3, city, postcode, subdivision, country;
    std::string_view contact;  // the contact's group
    std::string_view contact_name, phone, mail;
};

inline constexpr PartyRole kSeller = {"Verkäufer", "BG-4",   "BT-27", "BT-28", "BT-29", "BT-30",
                                      "BT-31",     "BT-32",  "BT-33", "BT-34", "BG-5",  "BT-35",
                                      "BT-36",     "BT-162", "BT-37", "BT-38", "BT-39", "BT-40",
                                      "BG-6",      "BT-41",  "BT-42", "BT-43"};
inline constexpr PartyRole kBuyer = {"Erwerber", "BG-7",   "BT-44", "BT-45", "BT-46", "BT-47",
                                     "BT-48",    {},       {},      "BT-49", "BG-8",  "BT-50",
                                     "BT-51",    "BT-163", "BT-52", "BT-53", "BT-54", "BT-55",
                                     "BG-9",     "BT-56",  "BT-57", "BT-58"};
inline constexpr PartyRole kPayee = {"Zahlungsempfänger",
                                     "BG-10",
                                     "BT-59",
                                     {},
                                     "BT-60",
                                     "BT-61",
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {}};
inline constexpr PartyRole kTaxRepresentative = {
    "Steuervertreter", "BG-11", "BT-62",  {},      {},      {},      "BT-63", {}, {}, {}, "BG-12",
    "BT-64",           "BT-65", "BT-164", "BT-66", "BT-67", "BT-68", "BT-69", {}, {}, {}, {}};
inline constexpr PartyRole kDeliverTo = {"Empfänger der Lieferung",
                                         "BG-13",
                                         "BT-70",
                                         {},
                                         "BT-71",
                                         {},
                                         {},
                                         {},
                                         {},
                                         {},
                                         "BG-15",
                                         "BT-75",
                                         "BT-76",
                                         "BT-165",
                                         "BT-77",
                                         "BT-78",
                                         "BT-79",
                                         "BT-80",
                                         {},
                                         {},
                                         {},
                                         {}};

inline constexpr const PartyRole* kParties[] = {&kSeller, &kBuyer, &kPayee, &kTaxRepresentative,
                                                &kDeliverTo};

}  // namespace vexo::einvoice
