#pragma once

// The one table of the business terms Vexo reads and writes: EN 16931 id, where it stands in
// the semantic model (its group), what kind of value it holds, its German name, whether a
// profile needs it and what Vexo puts in when it is left out. The reader places keys by it,
// the checker names terms by it, docs/einvoice.md lists it.

#include <string>
#include <string_view>
#include <vector>

namespace vexo::einvoice {

enum class Kind {
    Group,  // an object: a group that does not repeat
    Array,  // an array of objects: a group that repeats
    Text,
    Date,      // YYYY-MM-DD
    Amount,    // decimal, at most 2 decimals
    Quantity,  // decimal
    Price,     // decimal, an amount per unit: more decimals than an amount allowed
    Percent,   // decimal, a rate or percentage
    Code,      // from a code list
    Flag,      // true or false
    Binary,    // Base64 (an embedded attachment)
};

enum class Use {
    Input,     // may be given
    Computed,  // Vexo's figure; where given it must equal it
    Never,     // never input (BT-1: drawn from the ledger)
};

enum class Need {
    Optional,
    Both,       // required by EN 16931, so by both profiles
    XRechnung,  // required by the XRechnung rules only
};

// Code lists of the official rules (code_lists.inc and values.cpp), a column of the term table.
enum class CodeList {
    None,  // a code without a list Vexo checks (schemes Vexo passes on as given)
    Currency,
    Country,
    NoteSubject,
    PaymentMeans,
    AllowanceReason,
    ChargeReason,
    ExemptionReason,
    Unit,
    ElectronicAddressScheme,
    DocumentType,
    VatCategory,
    Mime,
    SupplyTime,  // the seller's "Leistungszeitpunkt": "Rechnungsdatum" alone
};

struct Term {
    std::string_view id;      // "BT-44", "BG-7", "BT-34-1"
    std::string_view parent;  // the group it belongs to; empty at the top level
    Kind kind;
    std::string_view name;  // German
    Use use = Use::Input;
    Need need = Need::Optional;
    std::string_view fallback = {};  // what Vexo uses when it is left out (for the docs)
    CodeList codes = CodeList::None;
    // A term that repeats within its group (BT-29, BT-158): the first occurrence stands in the
    // group's terms, further ones as instances of a group of the term's own id, each holding the
    // term and its sub-terms (BT-29-1).
    bool repeats = false;
    // A group whose instances hold another group's terms: the extension's sub-invoice line
    // (BG-DEX-01) holds an invoice line's (BG-25), its own sub-lines among them.
    std::string_view holds = {};
    // Only in the XRechnung extension's profile (BG-DEX-*).
    bool extension = false;
};

// Every term in model order; nullptr for an unknown id.
const Term* FindTerm(std::string_view id);
const Term* TermsBegin();
const Term* TermsEnd();

// "BT-44 Name des Erwerbers" style name of an id; the id alone when unknown.
std::string_view GermanName(std::string_view id);

// The group whose terms `group`'s instances hold: "BG-25" for "BG-DEX-01", else `group`.
std::string_view HeldGroup(std::string_view group);

// The terms whose group is `group` (empty: the top level), in table order; for a group that
// holds another's terms, that group's.
const std::vector<const Term*>& Children(std::string_view group);

// Whether `group` is `id`'s group or one around it (empty `group`: the top level).
bool IsWithin(std::string_view id, std::string_view group);

// Whether the seller settings may hold `id`: the seller (BG-4 with BG-5 and BG-6), the payment
// instructions (BG-16), the default payment terms (BT-20), "Kleinunternehmer" and
// "Leistungszeitpunkt".
bool IsSellerTerm(std::string_view id);

// The term a sub-term belongs to: "BT-29" for "BT-29-1"; the id itself otherwise.
std::string_view BaseTerm(std::string_view id);

bool InCodeList(CodeList list, std::string_view code);

}  // namespace vexo::einvoice
