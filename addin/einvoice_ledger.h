#pragma once

// What "E-Rechnung" needs of the invoice model and the ledger: the check of FILE.json's text
// over the seller settings, and the e-invoice of an issued number written beside the
// document, archived and recorded. Opened once per click, as the number source is.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "einvoice/einvoice.h"

namespace vexo {

class EInvoiceLedger {
public:
    virtual ~EInvoiceLedger() = default;

    // Every problem of the input over the seller settings; empty when an e-invoice can be
    // written. Draws nothing, writes nothing.
    virtual std::vector<einvoice::Problem> Check(const std::string& json) = 0;

    enum class Outcome {
        Written,      // a new e-invoice for the number
        Again,        // the same content as the one on record: the same file written again
        Replacement,  // another content is on record: nothing written, `message` says which
    };
    struct Result {
        Outcome outcome = Outcome::Written;
        std::string path;      // the file written
        std::string pdf_path;  // the hybrid written beside it, when `pdf` was given
        std::string message;   // Replacement: what is on record, in German
    };
    // Writes `number`'s e-invoice as <number>.xml into `folder`, archives and records it; with
    // `pdf` (the document exported as a PDF/A) also the hybrid <number>.pdf. A number that is
    // voided or was never issued, or a PDF that cannot carry the XML, is refused (vexo::Error).
    // Another content on record is only replaced with `replace_reason` given.
    virtual Result Write(const std::string& json, const std::string& number,
                         const std::string& folder, const std::string& replace_reason,
                         const std::optional<std::string>& pdf) = 0;
};

using OpenEInvoiceLedgerFn = std::function<std::unique_ptr<EInvoiceLedger>()>;

// The ledger of this PC or of the team, as OpenNumberSource chooses.
std::unique_ptr<EInvoiceLedger> OpenEInvoiceLedger();

}  // namespace vexo
