#pragma once

// An e-invoice received: CII, UBL Invoice or UBL CreditNote read into the same tree of business
// terms FILE.json gives, by walking the syntax's binding backwards. The bytes are untrusted: the
// XML reader resolves nothing external and limits sizes, and every refusal is a German message.

#include <string>
#include <string_view>
#include <vector>

#include "einvoice.h"
#include "model.h"

namespace vexo::einvoice {
namespace xml {
class Document;
}

struct IncomingInvoice {
    Group root;  // the terms as read, BT-1 and the figures included
    Syntax syntax = Syntax::Cii;
    bool credit_note = false;              // a UBL CreditNote
    std::string specification;             // BT-24 as read
    const ProfileInfo* profile = nullptr;  // its row; nullptr for a BT-24 Vexo does not know
    // What stops the reading (the XML, the root element, too many elements): empty when read.
    std::vector<Problem> problems;
    // Elements of the file no business term stands for (their paths), read past.
    std::vector<std::string> unread;
    bool Ok() const { return problems.empty(); }
};

// The most elements an incoming invoice may have, and lines (BG-25).
inline constexpr size_t kMaxIncomingElements = 500000;
inline constexpr size_t kMaxIncomingLines = 100000;

IncomingInvoice ReadInvoiceXml(std::string_view bytes);
// The same over a document already parsed (with no more than kMaxIncomingElements elements).
IncomingInvoice ReadInvoiceXml(const xml::Document& document);

// The invoice read, checked by the same rules as an outgoing one in its own profile (or
// `profile` where its BT-24 is unknown): every problem, the figures compared with Vexo's.
std::vector<Problem> CheckIncoming(const IncomingInvoice& invoice, Profile profile);

// The terms as FILE.json (BT-1, BT-2 and the computed figures left out, as FILE.json has them).
std::string IncomingJson(const IncomingInvoice& invoice);

}  // namespace vexo::einvoice
