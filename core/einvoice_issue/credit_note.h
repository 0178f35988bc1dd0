#pragma once

// The credit note that cancels a number's e-invoice, in one place for the command line, the
// automation object and the log viewer: the archived input of the invoice with type 381 and the
// invoice as preceding invoice (BT-25, BT-26), in the profile and syntax of the archived XML,
// written under a new number of its own range as IssueEInvoice writes any e-invoice. Portable.
#include <functional>
#include <string>
#include <string_view>

#include "einvoice/einvoice.h"
#include "einvoice_issue.h"
#include "number_source.h"

namespace vexo {

struct CreditNoteRequest {
    std::string number;                  // the invoice whose e-invoice is cancelled
    std::string range = kStandardRange;  // the credit note's number is drawn from it
    std::string reason;                  // optional: added to the note "Gutschrift zur Rechnung"
    std::string folder = ".";
    std::string application = kEInvoiceApplication;
    // What the user does when <number>.xml cannot be written after the ledger has it; empty:
    // the way through the archived input.
    std::function<std::string(const std::string& number)> again;
};

// Refuses (vexo::Error, German, nothing drawn or written) a number never issued, voided or
// without an e-invoice, one cancelled by a credit note already (naming it), a credit note
// itself, and one whose archived e-invoice is missing or changed.
EInvoiceIssued CancelEInvoice(NumberSource& source, const CreditNoteRequest& request);

// Whether `number` carries an e-invoice that a credit note can cancel; what the log viewer
// offers instead of a plain void.
bool CarriesEInvoice(NumberSource& source, const std::string& number);

// The profile and syntax an e-invoice was written in, read from its XML: the syntax from its
// root element, the profile from BT-24. Throws vexo::Error (German) for an XML that is neither.
struct EInvoiceFormat {
    einvoice::Profile profile = einvoice::Profile::XRechnung;
    einvoice::Syntax syntax = einvoice::Syntax::Cii;
};
EInvoiceFormat FormatOfEInvoice(std::string_view xml);

}  // namespace vexo
