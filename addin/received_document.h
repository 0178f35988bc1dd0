#pragma once

// A received e-invoice shown in a workbook or document made from a receiving template
// (Vexo-Eingangsrechnung.xltx/.dotx): the names and tags the writing templates read are
// filled the other way round, with what the invoice says, and the check below it.
#include <map>
#include <string>
#include <vector>

#include "document_fields.h"
#include "host_state.h"
#include "receive.h"

namespace vexo::einvoice_document {

// The invoice's terms outside its lines, each with its value (of a repeating group, the
// first instance's).
std::map<std::string, std::string> TermsOutsideLines(const einvoice::Group& invoice);

// A term's value as Word shows it, by the term's kind: dates "15.03.2026", amounts
// "1.234,50 €" and prices "1.234,5678 €" (at least the cents; the currency's code for another
// than the euro), rates "19 %", quantities "2,5".
std::string WordValueText(const std::string& id, const std::string& value,
                          const std::string& currency);

// A finding as a row of the check: Schwere, Regel, Geschäftsbegriff, Text.
std::vector<std::string> FindingRow(const receive::Finding& finding);

// Fills the document: Excel each cell named by a term (numbers and dates as numbers in the
// workbook's date system, under the template's formats; the rest as text), the lines' range
// (grown by rows where the invoice has more lines than it), the VAT breakdown's range a rate a
// row (grown likewise), the findings' range and the verdict; Word each content control by its
// tag (in the footers too), the lines' table, the VAT breakdown's table a rate a row (rows added
// or deleted), the findings' table (grown by rows) and the verdict's control. Places the
// template lacks are left out.
void FillReceivedDocument(TadxOfficeHostApp kind, DocumentFields& fields,
                          const receive::Received& received);

}  // namespace vexo::einvoice_document
