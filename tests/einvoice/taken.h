#pragma once

// Inputs valid by EN 16931 and the official rules that an earlier Vexo refused: each is taken,
// written as given and passes the official rules (einvoice_matrix_files writes them for
// validate-matrix).

#include <ostream>
#include <vector>

#include "einvoice.h"

namespace vexo::einvoice::testing {

struct TakenCase {
    const char* name;
    const char* patch;  // merged over BaseInvoice()
    const char* shows;  // what every XML written of it holds: a value as given or computed
    const char* due;    // BT-115, worked out by hand
    // The one profile it is written in (its type is that profile's alone); nullptr: every target.
    const char* only = nullptr;
};

const std::vector<TakenCase>& Taken();

// A case by its name in test output.
inline void PrintTo(const TakenCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace vexo::einvoice::testing
