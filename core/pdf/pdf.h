#pragma once

// The hybrid e-invoice (ZUGFeRD/Factur-X): an invoice XML embedded into a PDF/A by one
// incremental update that makes it a PDF/A-3b. Portable, zlib only.

#include <memory>
#include <string>
#include <string_view>

#include "error.h"
#include "platform.h"

namespace vexo::pdf {

// The file names and conformance levels of the Factur-X XMP.
inline constexpr char kFacturXFileName[] = "factur-x.xml";
inline constexpr char kXRechnungFileName[] = "xrechnung.xml";
inline constexpr char kLevelEn16931[] = "EN 16931";
inline constexpr char kLevelXRechnung[] = "XRECHNUNG";

struct EmbedRequest {
    std::string xml;                // the invoice XML, embedded byte for byte
    std::string file_name;          // kFacturXFileName or kXRechnungFileName
    std::string conformance_level;  // fx:ConformanceLevel: kLevelEn16931 or kLevelXRechnung
    std::string document_type = "INVOICE";
    std::string version = "1.0";
    LocalTime mod_date;          // local time of the embedding
    int utc_offset_minutes = 0;  // of mod_date, east of UTC
};

// The refusal of an input that claims no PDF/A conformance (a plain export): the one its
// caller may explain, such as how Office is set to export PDF/A.
struct NotPdfA : Error {
    using Error::Error;
};

// A PDF/A opened and checked once for carrying an invoice: refused as EmbedInvoice refuses it
// when it is built, so that nothing need be drawn before the PDF is known to serve. It views
// `pdf_a`, which must outlive it.
class HybridBase {
public:
    explicit HybridBase(std::string_view pdf_a);
    HybridBase(HybridBase&&) noexcept;
    HybridBase& operator=(HybridBase&&) noexcept;
    ~HybridBase();
    // The hybrid of `request` (as EmbedInvoice).
    std::string Embed(const EmbedRequest& request) const;

    struct Checked;

private:
    std::unique_ptr<Checked> checked_;
};

// The hybrid: the input's bytes unchanged and one incremental update appended. Throws
// vexo::Error with a German message naming the reason when the input is not a PDF/A, is
// encrypted or damaged, or already carries an invoice XML.
std::string EmbedInvoice(std::string_view pdf_a, const EmbedRequest& request);

// The invoice XML embedded in a hybrid (factur-x.xml, xrechnung.xml or zugferd-invoice.xml),
// byte for byte; throws vexo::Error when there is none or the file cannot be read.
std::string ExtractInvoice(std::string_view pdf);

}  // namespace vexo::pdf
