#pragma once

// The 1,000-line invoice of the test matrix (tests/einvoice/matrix.cpp), which the e-invoice
// benchmarks write, read and check: its FILE.json, and the XRechnung Vexo writes of it.
#include <string>

#include "einvoice.h"
#include "matrix.h"

namespace vexo::einvoice::testing {

inline const std::string& ThousandLineJson() {
    static const std::string json = [] {
        for (const auto& c : Matrix())
            if (c.name == "thousand-lines") return c.json;
        return std::string();
    }();
    return json;
}

// As number RE-2025-0042 of 2025-03-01.
inline const std::string& ThousandLineXml(Syntax syntax) {
    static const auto make = [](Syntax s) {
        return Prepare(ThousandLineJson(), {}, Profile::XRechnung, s)
            .Xml("RE-2025-0042", "2025-03-01");
    };
    static const std::string cii = make(Syntax::Cii), ubl = make(Syntax::Ubl);
    return syntax == Syntax::Ubl ? ubl : cii;
}

}  // namespace vexo::einvoice::testing
