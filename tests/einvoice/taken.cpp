#include "taken.h"

namespace vexo::einvoice::testing {

// The base invoice is 2 × 100.00 at 19 %: 200.00 net, 38.00 VAT, 238.00 due.
const std::vector<TakenCase>& Taken() {
    static const std::vector<TakenCase> cases = {
        // Document types: XRechnung's BR-DE-17 list, EN 16931's for ZUGFeRD.
        {"self-billed-389", R"({"BT-3": "389"})", ">389<", "238.00"},
        {"partial-326", R"({"BT-3": "326"})", ">326<", "238.00"},
        {"partial-construction-875", R"({"BT-3": "875"})", ">875<", "238.00"},
        {"partial-final-construction-876", R"({"BT-3": "876"})", ">876<", "238.00"},
        {"final-construction-877", R"({"BT-3": "877"})", ">877<", "238.00"},
        {"prepayment-386-zugferd", R"({"BT-3": "386"})", ">386<", "238.00", "zugferd"},
        // Payment means beyond transfer, card and direct debit, with no account where none
        // belongs.
        {"online-payment-service-68", R"({"BG-16": {"BT-81": "68", "BG-17": null}})", ">68<",
         "238.00"},
        {"debit-transfer-31", R"({"BG-16": {"BT-81": "31"}})", ">31<", "238.00"},
        {"means-not-defined-1", R"({"BG-16": {"BT-81": "1", "BG-17": null}})", ">1<", "238.00"},
        {"clearing-between-partners-97", R"({"BG-16": {"BT-81": "97", "BG-17": null}})", ">97<",
         "238.00"},
        {"mutually-defined-ZZZ", R"({"BG-16": {"BT-81": "ZZZ", "BG-17": null}})", ">ZZZ<",
         "238.00"},
        // 1000 × 0.123456789 = 123.456789 → 123.46; 19 % = 23.4574 → 23.46.
        {"price-nine-decimals",
         R"({"BG-25": [{"BT-153": "Schraube", "BT-129": "1000", "BT-130": "C62", "BT-146": "0.123456789", "BT-151": "S", "BT-152": "19"}]})",
         ">0.123456789<", "146.92"},
        // 3 × 10 / 0.75 = 40.00; 19 % = 7.60.
        {"base-quantity-below-one",
         R"({"BG-25": [{"BT-153": "Kabel", "BT-129": "3", "BT-130": "C62", "BT-146": "10", "BT-149": "0.75", "BT-150": "C62", "BT-151": "S", "BT-152": "19"}]})",
         ">0.75<", "47.60"},
        {"exemption-code-lower-case",
         R"({"BG-7": {"BT-48": "FR12345678901"}, "BG-23": [{"BT-118": "AE", "BT-121": "vatex-eu-ae"}], "BG-25": [{"BT-153": "Montage", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00", "BT-151": "AE"}]})",
         "AE", "200.00"},
        // 200.00 − (−10.00) = 210.00; 19 % = 39.90.
        {"negative-allowance", R"({"BG-20": [{"BT-92": "-10.00", "BT-97": "Korrektur"}]})",
         ">-10.00<", "249.90"},
        // 200.00 + (−5.00) = 195.00; 19 % = 37.05.
        {"negative-charge", R"({"BG-21": [{"BT-99": "-5.00", "BT-104": "Versand erstattet"}]})",
         ">-5.00<", "232.05"},
        // 200.00 − (−1.00) = 201.00; 19 % = 38.19.
        {"negative-line-allowance",
         R"({"BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00", "BT-151": "S", "BT-152": "19", "BG-27": [{"BT-136": "-1.00", "BT-139": "Korrektur"}]}]})",
         ">-1.00<", "239.19"},
        {"negative-invoice",
         R"({"BG-25": [{"BT-153": "Beratung", "BT-129": "-2", "BT-130": "HUR", "BT-146": "100.00", "BT-151": "S", "BT-152": "19"}]})",
         ">-238.00<", "-238.00"},
        {"negative-correction-384",
         R"({"BT-3": "384", "BG-3": {"BT-25": "RE-2025-0041", "BT-26": "2025-01-15"}, "BG-25": [{"BT-153": "Beratung", "BT-129": "-1", "BT-130": "HUR", "BT-146": "100.00", "BT-151": "S", "BT-152": "19"}]})",
         ">-119.00<", "-119.00"},
        // 10 % of 200.00 = 20.00 off; 180.00 × 19 % = 34.20.
        {"allowance-by-base-and-percent",
         R"({"BG-20": [{"BT-93": "200.00", "BT-94": "10", "BT-97": "Rabatt"}]})", ">20.00<",
         "214.20"},
        // 2.5 % of 200.00 = 5.00 on; 205.00 × 19 % = 38.95.
        {"charge-by-base-and-percent",
         R"({"BG-21": [{"BT-100": "200.00", "BT-101": "2.5", "BT-104": "Maut"}]})", ">5.00<",
         "243.95"},
        // IGIC 7 %: 14.00; with 10.00 off at 7 %: 190.00, 13.30.
        {"igic-L",
         R"({"BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00", "BT-151": "L", "BT-152": "7"}]})",
         ">L<", "214.00"},
        {"igic-L-allowance",
         R"({"BG-20": [{"BT-92": "10.00", "BT-97": "Rabatt", "BT-95": "L", "BT-96": "7"}], "BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00", "BT-151": "L", "BT-152": "7"}]})",
         ">L<", "203.30"},
        {"ipsi-M-at-zero",
         R"({"BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00", "BT-151": "M", "BT-152": "0"}]})",
         ">M<", "200.00"},
        {"ipsi-M-at-four",
         R"({"BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00", "BT-151": "M", "BT-152": "4"}]})",
         ">M<", "208.00"},
        // No time of supply but the seller's: the invoice date as delivery date.
        {"time-of-supply-the-invoice-date",
         R"({"BT-72": null, "Leistungszeitpunkt": "Rechnungsdatum"})", "ActualDelivery", "238.00"},
        // Split payment, Italian on every side: 22 % of 200.00 = 44.00.
        {"split-payment-B",
         R"({"BG-4": {"BT-31": "IT12345678901", "BG-5": {"BT-40": "IT"}}, "BG-7": {"BG-8": {"BT-55": "IT"}}, "BG-16": {"BG-17": [{"BT-84": "IT60X0542811101000000123456"}]}, "BG-25": [{"BT-153": "Consulenza", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00", "BT-151": "B", "BT-152": "22"}]})",
         ">B<", "244.00"},
        // XRechnung's extension: the line of 200.00 as sub-lines of 1 × 120 and 2 × 40, and
        // 19.96 a third party received, due beside 238.00: 257.96.
        {"extension-sub-lines-and-third-party-payment",
         R"({"BG-25": [{"BT-153": "Set", "BT-129": "2", "BT-130": "C62", "BT-146": "100.00", "BT-151": "S", "BT-152": "19", "BG-DEX-01": [{"BT-126": "1.1", "BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "120", "BT-151": "S", "BT-152": "19"}, {"BT-126": "1.2", "BT-153": "B", "BT-129": "2", "BT-130": "C62", "BT-146": "40", "BT-151": "S", "BT-152": "19"}]}], "BG-DEX-09": [{"BT-DEX-001": "MobilesBezahlen", "BT-DEX-002": "19.96", "BT-DEX-003": "Anbieter A"}]})",
         "<cac:SubInvoiceLine>", "257.96", "xrechnung-erweiterung"},
    };
    return cases;
}

}  // namespace vexo::einvoice::testing
