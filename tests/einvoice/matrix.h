#pragma once

// The invoices every profile and syntax must write valid: each category, mixed rates, the small
// business, allowances and charges, credit note and correction, SEPA transfer and debit, decimal
// and base quantities, half cents, one line and a thousand. Each case carries its totals worked
// out by hand (or, for the thousand lines, in whole cents by the test's own loop), never by the
// code under test.

#include <string>
#include <vector>

#include "einvoice.h"

namespace vexo::einvoice::testing {

struct Totals {
    std::string line_total;   // BT-106
    std::string without_vat;  // BT-109
    std::string vat;          // BT-110
    std::string with_vat;     // BT-112
    std::string due;          // BT-115
    // BG-23 as "S 19: 190.00 / 36.10", in the order of the XML.
    std::vector<std::string> breakdown;
};

struct MatrixCase {
    std::string name;
    std::string json;  // FILE.json
    Totals totals;
};

std::vector<MatrixCase> Matrix();

// `count` invoices drawn from `seed`: random categories, rates, quantities, prices, allowances,
// charges, payment means and optional terms, many of them invalid. Whatever Vexo accepts of them
// must pass the official rules (the totals are not worked out: `totals` stays empty).
std::vector<MatrixCase> RandomInvoices(int count, unsigned seed);

struct Target {
    const char* name;
    Profile profile;
    Syntax syntax;
};
inline constexpr Target kTargets[] = {
    {"xrechnung-cii", Profile::XRechnung, Syntax::Cii},
    {"xrechnung-ubl", Profile::XRechnung, Syntax::Ubl},
    {"zugferd-cii", Profile::Zugferd, Syntax::Cii},
    {"xrechnung-erweiterung-ubl", Profile::XRechnungExtension, Syntax::Ubl},
};

// A complete German B2B invoice of one line at 19 % to start cases from; `patch` is merged
// over it (JSON merge patch: null removes a key).
std::string BaseInvoice(const std::string& patch = "{}");

}  // namespace vexo::einvoice::testing
