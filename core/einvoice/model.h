#pragma once

// The invoice as read (a tree of business terms in EN 16931's own nesting) and as computed
// (lines, allowances, charges, VAT breakdown and totals in exact decimals).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decimal.h"
#include "einvoice.h"

namespace vexo::einvoice {

// Term ids in std::string's order, compared in place: reading and checking a document look its
// terms up tens of thousands of times, and ids share their first bytes ("BT-1…"), so a call to
// compare each pair costs more than the comparison.
struct IdLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }
};

// One instance of a group: its terms' values as given (numbers as their literal text) and its
// subgroups; a group that does not repeat has at most one instance.
struct Group {
    std::map<std::string, std::string, IdLess> terms;
    std::map<std::string, std::vector<Group>, IdLess> groups;

    const std::string* Find(std::string_view id) const;
    // The value, or empty when not given.
    std::string Value(std::string_view id) const;
    bool Has(std::string_view id) const { return Find(id) != nullptr; }
    // The first instance of a subgroup, or nullptr.
    const Group* Sub(std::string_view id) const;
    const std::vector<Group>& All(std::string_view id) const;
    Group& Ensure(std::string_view id);  // the one instance, made when missing
    bool Empty() const;
};

// The occurrences of a term that repeats (BT-29, BT-158) in `group`, each as a group holding the
// term and its sub-terms: the first from the group's own terms, then the further ones.
std::vector<Group> Occurrences(const Group& group, std::string_view term);
// Adds one occurrence: the first into the group's own terms, a further one beside them.
void AddOccurrence(Group& group, std::string_view term, Group occurrence);

// The value of a term of a group that does not repeat, looked up from the top through the
// groups around it ("BT-40": BG-4 › BG-5).
std::string TopValue(const Group& root, const std::string& id);

struct AllowanceCharge {
    bool charge = false;
    Decimal amount;
    std::optional<Decimal> base, percent;
    std::string reason, reason_code;
    // Document level only.
    std::string category;
    std::optional<Decimal> rate;
};

struct Line {
    std::string id;                        // BT-126
    std::string note;                      // BT-127
    Decimal quantity;                      // BT-129
    std::string unit;                      // BT-130
    Decimal price;                         // BT-146
    std::optional<Decimal> base_quantity;  // BT-149
    std::string base_unit;                 // BT-150
    std::vector<AllowanceCharge> allowances, charges;
    std::string category;                           // BT-151
    std::optional<Decimal> rate;                    // BT-152; none for O
    std::string name, description, seller_item_id;  // BT-153..155
    std::string period_start, period_end;           // BT-134, BT-135
    Decimal net;                                    // BT-131
};

struct VatBreakdown {
    std::string category;             // BT-118
    Decimal rate;                     // BT-119 (0 for O, written so for XRechnung)
    Decimal basis;                    // BT-116
    Decimal tax;                      // BT-117
    std::string reason, reason_code;  // BT-120, BT-121
};

struct Invoice {
    Group root;
    bool small_business = false;
    // No time of supply given, and "Leistungszeitpunkt": "Rechnungsdatum" (the seller's setting):
    // BT-72 is written as BT-2.
    bool supplied_on_issue_date = false;
    std::vector<Line> lines;
    std::vector<AllowanceCharge> allowances, charges;  // BG-20, BG-21
    std::vector<VatBreakdown> vat;                     // BG-23
    Decimal line_total;                                // BT-106
    Decimal allowance_total;                           // BT-107
    Decimal charge_total;                              // BT-108
    Decimal without_vat;                               // BT-109
    Decimal vat_total;                                 // BT-110
    Decimal with_vat;                                  // BT-112
    Decimal paid;                                      // BT-113
    Decimal rounding;                                  // BT-114
    Decimal due;                                       // BT-115
    Group written;  // the tree as written (Written), once it is complete and checked
};

// Reads FILE.json's text into the tree; problems for what does not parse or stand right.
void ReadJson(std::string_view text, Group& root, std::vector<Problem>& problems);
// The tree as FILE.json: every group in its own place, BT-1 and computed terms left out.
std::string WriteJson(const Group& root);
// Puts the seller settings under the input's own values.
void MergeSeller(const TermValues& seller, Group& root, std::vector<Problem>& problems);
// Problems of one value by its term's kind and code list; empty `what` when fine.
std::string CheckValue(const std::string& id, const std::string& value);
// BR-DE-18: the lines of the payment terms (BT-20) that begin with # but are no cash discount
// in its form, which kCashDiscountForm tells.
std::vector<std::string> MalformedCashDiscounts(const std::string& terms);
// The largest document embedded in an invoice (BT-125), decoded.
inline constexpr size_t kMaxAttachmentBytes = 10u * 1024 * 1024;
// What is said of a larger one.
std::string AttachmentTooLarge();
// The supporting documents FILE.json gives as files ("Datei"), read by `read_file` into BT-125
// as Base64, with BT-125-2 their file name and BT-125-1 the MIME code of their ending where
// FILE.json names none; "Datei" then leaves the tree. Problems for a file missing, empty or
// too large, or given beside BT-125.
void EmbedFiles(Group& root, const AttachedFileReader& read_file, std::vector<Problem>& problems);
inline constexpr char kCashDiscountForm[] =
    "eine Zeile mit # muss die Skonto-Angabe #SKONTO#TAGE=14#PROZENT=2.00# sein";
// Defaults, computation and every rule; fills `invoice` from `invoice.root`.
void Complete(Invoice& invoice, Profile profile, Syntax syntax, std::vector<Problem>& problems);
// Whether Complete would fill nothing into the lines (BG-25) of `root`: every line has its id,
// every zero-rated category its rate, no sub-lines, no small business.
bool LinesKeptAsRead(const Group& root);
// Complete for an invoice whose lines stand outside `invoice.root`, where they were read, so a
// received invoice is checked without a copy of them; only where LinesKeptAsRead holds.
void CompleteReadLines(Invoice& invoice, const std::vector<Group>& lines, Profile profile,
                       Syntax syntax, std::vector<Problem>& problems);

// The tree as written: the input with the profile's BT-23 and BT-24, every default and every
// computed figure in its place and in the form the XML takes (amounts with 2 decimals); the
// writers add BT-1 and BT-2.
Group Written(const Invoice& invoice, Profile profile);

std::string WriteCii(const Invoice& invoice, Profile profile, std::string_view number,
                     std::string_view issue_date);
std::string WriteUbl(const Invoice& invoice, Profile profile, std::string_view number,
                     std::string_view issue_date);

// Well-formed UTF-8 of characters XML 1.0 allows: no control characters but tab and line
// ends, no surrogates, no U+FFFE or U+FFFF. Seller settings come from a file and reach it unparsed.
bool XmlText(std::string_view text);

// An IBAN with its check digits right (ISO 13616, mod 97); blanks between groups allowed.
bool IbanValid(const std::string& iban);

// BT-24 of the profile (its row's).
std::string_view SpecificationId(Profile profile);

// "2024-02-29" is a date, "2023-02-29" is not.
bool IsDate(std::string_view text);

}  // namespace vexo::einvoice
