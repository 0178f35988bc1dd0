#pragma once

// The log viewer's tests of cancelling: a number that carries an e-invoice, beside the range
// its credit note is drawn from.
#include <gtest/gtest.h>

#include <string>

#include "einvoice_issue.h"
#include "number_source.h"
#include "ranges.h"
#include "support/one_line_invoice.h"

namespace vexo::testing {

// The credit notes' range "Gutschrift" (GS-0001 on) saved, then the one-line invoice issued
// as an e-invoice of `syntax` into `folder`: the number it took, "" where it was refused.
inline std::string IssueEInvoiceBesideCreditRange(NumberSource& source, const std::string& folder,
                                                  einvoice::Syntax syntax) {
    Range credit;
    credit.name = "Gutschrift";
    credit.format.TextBefore = "GS-";
    credit.format.Width = 4;
    source.SaveRange(credit, true);
    einvoice::Prepared prepared =
        PrepareEInvoice(source, kOneLineInvoice, einvoice::Profile::XRechnung, syntax);
    EXPECT_TRUE(prepared.Ok()) << prepared.ProblemsText();
    if (!prepared.Ok()) return "";
    EInvoiceRequest request;
    request.folder = folder;
    return IssueEInvoice(source, prepared, request).number;
}

}  // namespace vexo::testing
