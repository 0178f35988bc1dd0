#pragma once

// Writing an e-invoice, in one place for the command line, the automation object and the
// add-in: checked over the seller settings, the number drawn (or one issued before taken),
// BT-2 from its entry, bound to the ledger and archived, then <number>.xml (and, for a hybrid,
// <number>.pdf) written into the folder. Portable.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "einvoice/einvoice.h"
#include "number_source.h"
#include "ranges.h"

namespace vexo {

// The application text of the number's log line and journal entries when no host names one.
inline constexpr char kEInvoiceApplication[] = "E-Rechnung";

// FILE.json's text read over the source's seller settings, computed and checked; files it
// names as supporting documents read by `read_file`.
einvoice::Prepared PrepareEInvoice(NumberSource& source, const std::string& json,
                                   einvoice::Profile profile,
                                   einvoice::Syntax syntax = einvoice::Syntax::Cii,
                                   const einvoice::AttachedFileReader& read_file = {});

// The XML of `number` as its e-invoice carries it: BT-2 from the input, else the date of the
// number's issuing entry; empty for a number never issued.
std::string EInvoiceXml(const einvoice::Prepared& prepared, const NumberRecord& record,
                        const std::string& number);

struct EInvoiceRequest {
    std::string range = kStandardRange;  // drawn from when `number` is empty
    std::string number;                  // a number issued before
    std::string folder = ".";
    bool replace = false;   // another e-invoice of `number` replaced, with `reason`
    bool cancels = false;   // a credit note cancelling an invoice, `reason` names it
    std::string cancelled;  // the number it cancels: refused while another credit note does
    std::string reason;
    std::string application = kEInvoiceApplication;
    // A PDF/A to carry the XML (the hybrid): refused before any number is drawn. The hybrid
    // is archived and recorded with the XML; the same XML again writes the PDF on record.
    std::optional<std::string> pdf;
    // What the user does when <number>.xml cannot be written after the ledger has it.
    std::function<std::string(const std::string& number)> again;
};

struct EInvoiceIssued {
    std::string number;
    std::string xml;
    std::string path;           // <number>.xml
    std::string pdf_path;       // <number>.pdf, for a hybrid
    bool again = false;         // the number carried this e-invoice already: nothing recorded
    bool drawn_before = false;  // drawn for this input by an earlier run that never bound it
    // bound for this input by an earlier run cut off before its files were in place: they
    // are put in place, nothing drawn or recorded
    bool finished_before = false;
};

// What a number is drawn for: the SHA-256 of the input as given (PrepareEInvoice keeps it),
// else of the completed input.
std::string InputSha256(const einvoice::Prepared& prepared);

// `prepared` must be Ok(). The same input as an earlier run whose number was drawn but never
// bound binds that number instead of drawing another. Every refusal and failure is a vexo::Error in
// German; a number drawn whose e-invoice cannot be recorded is voided with the failure as its
// reason.
EInvoiceIssued IssueEInvoice(NumberSource& source, const einvoice::Prepared& prepared,
                             const EInvoiceRequest& request);

// The hybrid of `xml` in the profile's file name and conformance level; throws vexo::Error
// (German) for a PDF that cannot carry it.
std::string EmbedEInvoice(const std::string& pdf_a, const std::string& xml,
                          einvoice::Profile profile);

// Whether `pdf` can carry an e-invoice, checked as the embedding checks it: true, false for a
// PDF that is no PDF/A (its caller tells how to export one); any other refusal (encrypted,
// damaged, a hybrid already) throws vexo::Error (German).
bool IsHybridInput(const std::string& pdf);

// The seller settings `current` with `changes` applied (an empty value removes a term), and
// what is wrong with the values changed; saved only when nothing is.
struct SellerChange {
    SellerTerms after;
    std::vector<einvoice::Problem> problems;
};
SellerChange CheckSellerChange(const SellerTerms& current, const SellerTerms& changes);
// The refusal as one German message, every problem on its own line.
std::string SellerRefusalText(const std::vector<einvoice::Problem>& problems);

// The profile written when none is asked for: [E-Rechnung] Profil of vexo.ini.
einvoice::Profile DefaultProfile();
void SaveDefaultProfile(einvoice::Profile profile);
// Whether "E-Rechnung" in Word and Excel writes the hybrid PDF as well: [E-Rechnung] PDF.
bool DefaultHybridPdf();
void SaveDefaultHybridPdf(bool hybrid);

}  // namespace vexo
