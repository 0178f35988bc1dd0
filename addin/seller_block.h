#pragma once

// The seller's block of a document made from a writing template (Vexo-Rechnung.xltx/.dotx):
// letterhead, sender line, contact, footer and payment terms filled from the seller settings
// when Office makes the document, so the printed invoice names its sender.
#include <map>
#include <string>

#include "document_fields.h"
#include "host_state.h"

namespace vexo::einvoice_document {

// Puts each seller term of kSellerBlockTerms that `seller` gives into the document's empty
// places of it: Excel the cell of its name (BT_27 or its alias), as text; Word every content
// control of its tag, where none of them holds text yet. What the user or the template already
// wrote stays. Returns the number of terms placed.
int FillSellerBlock(TadxOfficeHostApp kind, DocumentFields& fields,
                    const std::map<std::string, std::string>& seller);

}  // namespace vexo::einvoice_document
