#pragma once

// E-invoices by EN 16931: the input (FILE.json keyed by business terms), the model with every
// total computed in exact decimals, the rules checked before anything is issued, and the XML
// (UN/CEFACT CII for XRechnung 3.0 and ZUGFeRD/Factur-X EN 16931; UBL 2.1 for XRechnung).
// Portable; knows nothing of the ledger: the caller draws the number and records the XML.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "profiles.h"

namespace vexo::einvoice {

// One thing wrong with an input, by business term: "BT-44", its German name, the value found
// (empty when missing) and what is wrong, in German.
struct Problem {
    std::string term;
    std::string name;
    std::string value;
    std::string what;
};

// Business terms given outside the invoice, keyed by their EN 16931 id ("BT-27", "BT-34-1"):
// the seller settings. The input's own values win over them.
using TermValues = std::map<std::string, std::string>;

// A file FILE.json names as a supporting document (BG-24's "Datei"), as the caller read it.
struct AttachedFile {
    enum class Status { Read, Missing, TooLarge } status = Status::Missing;
    std::string bytes;
};
// Reads the file at `path` as FILE.json gives it (relative to FILE.json's folder); one larger
// than `max_bytes` is TooLarge, unread.
using AttachedFileReader = std::function<AttachedFile(const std::string& path, size_t max_bytes)>;

struct Invoice;  // the model (model.h)

// An input read, completed by the seller settings, computed and checked.
class Prepared {
public:
    Prepared();
    Prepared(Prepared&&) noexcept;
    Prepared& operator=(Prepared&&) noexcept;
    ~Prepared();

    // Empty when an XML can be written that passes the official rules of the profile.
    const std::vector<Problem>& Problems() const;
    bool Ok() const { return Problems().empty(); }

    // The whole list as one German message, every problem on its own line.
    std::string ProblemsText() const;
    // Totals (BT-106 to BT-115) and the VAT breakdown (BG-23), in German, for "--pruefen".
    std::string Summary() const;

    // BT-2 when the input gives one ("YYYY-MM-DD"), else empty: the caller then uses its
    // journal entry's date.
    std::string IssueDate() const;
    // BT-3, the document type (UNTDID 1001: "380", "381", "389", …).
    std::string TypeCode() const;
    // The input as read and completed, as FILE.json (BT-1 and computed terms left out), for
    // the archive and for the credit note that cancels it.
    std::string CanonicalJson() const;

    // The XML with BT-1 = number and BT-2 = issue_date ("YYYY-MM-DD"). Only when Ok();
    // the same input, number and date give the same bytes. Empty when not Ok(), or when the
    // number is empty or holds control characters, or the date is no date.
    std::string Xml(std::string_view number, std::string_view issue_date) const;

    Profile profile = Profile::XRechnung;
    Syntax syntax = Syntax::Cii;
    // The SHA-256 of FILE.json's text as given, where the caller keeps it: what a number is
    // drawn for, so that the same input finds a number drawn for it and never bound.
    std::string input_sha256;

private:
    friend Prepared Prepare(std::string_view, const TermValues&, Profile, Syntax,
                            const AttachedFileReader&);
    std::unique_ptr<Invoice> invoice_;
    std::vector<Problem> problems_;
};

// Reads FILE.json's UTF-8 text over `seller`, computes and checks it. Never throws for a bad
// input: every problem lands in Problems(), including JSON that does not parse. A profile Vexo
// only reads, or a syntax the profile's row does not allow (ZUGFeRD with UBL), is a problem.
// A supporting document given as a file is read by `read_file` into BT-125; without a reader
// such a file is a problem.
Prepared Prepare(std::string_view json_utf8, const TermValues& seller, Profile profile,
                 Syntax syntax, const AttachedFileReader& read_file = {});

// The terms the seller settings may hold, in model order: EN 16931 id and German name (for
// "vexo rechnungssteller"): the payment terms BT-20, "Kleinunternehmer", BG-4 with BG-5 and
// BG-6, BG-16 with BG-17 to BG-19.
std::vector<std::pair<std::string, std::string>> SellerTerms();

// Checks the seller settings alone (the terms that may be set there), for
// "vexo rechnungssteller --set".
std::vector<Problem> CheckSellerTerms(const TermValues& seller);

}  // namespace vexo::einvoice
