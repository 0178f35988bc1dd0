#pragma once

// The official XML schemas of an e-invoice, checked natively: CII (D16B as EN 16931 uses it), UBL
// 2.1 Invoice and CreditNote, chosen by the root element. Elements, their order and
// cardinality, attributes and data types, from tables generated out of the official XSDs
// (scripts/einvoice-schema), with the same accept or reject as xmllint --schema.

#include <cstdint>
#include <string>
#include <vector>

#include "xml_document.h"

namespace vexo::einvoice {

struct SchemaFinding {
    std::string rule = "XSD";  // as the official verdict names schema problems
    uint32_t line = 0;         // the element's start tag
    std::string text;          // German: what is wrong and what was expected
};

// Every schema problem of the document, in document order; empty when it is valid. An unknown
// root element is itself a finding.
std::vector<SchemaFinding> CheckSchema(const xml::Document& document);

}  // namespace vexo::einvoice
