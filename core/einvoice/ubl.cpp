// Where each business term stands in UBL 2.1 Invoice and CreditNote as XRechnung 3.0 uses them,
// elements in the order of the schemas (which differ a little between the two).

#include "binding.h"
#include "model.h"
#include "parties.h"

namespace vexo::einvoice {
namespace ubl_syntax {

constexpr Document kInvoice = Document::Invoice;
constexpr Document kCredit = Document::CreditNote;

Node Amount(std::string tag, std::string term) {
    return Leaf(std::move(tag), std::move(term)).Attribute("currencyID", "BT-5");
}

Node Address(std::string tag, const PartyRole& p) {
    auto leaf = [](const char* t, std::string_view term) { return Leaf(t, std::string(term)); };
    return El(std::move(tag),
              {leaf("cbc:StreetName", p.line1), leaf("cbc:AdditionalStreetName", p.line2),
               leaf("cbc:CityName", p.city), leaf("cbc:PostalZone", p.postcode),
               leaf("cbc:CountrySubentity", p.subdivision),
               El("cac:AddressLine", {leaf("cbc:Line", p.line3)}),
               El("cac:Country", {leaf("cbc:IdentificationCode", p.country)})});
}

Node Contact(const PartyRole& p) {
    auto leaf = [](const char* t, std::string_view term) { return Leaf(t, std::string(term)); };
    return El("cac:Contact", {leaf("cbc:Name", p.contact_name), leaf("cbc:Telephone", p.phone),
                              leaf("cbc:ElectronicMail", p.mail)});
}

Node TaxScheme(const char* scheme) {
    return El("cac:TaxScheme", {Fixed("cbc:ID", scheme).Key()});
}

Node PartyTaxScheme(const char* term, const char* scheme) {
    return El("cac:PartyTaxScheme", {Leaf("cbc:CompanyID", term), TaxScheme(scheme)});
}

Node Indicator(bool charge) {
    return Fixed("cbc:ChargeIndicator", charge ? "true" : "false").Key();
}

Node AllowanceCharge(const char* group, bool charge, int first, bool document) {
    auto id = [first](int offset) { return "BT-" + std::to_string(first + offset); };
    std::vector<Node> c;
    c.push_back(Indicator(charge));
    c.push_back(Leaf("cbc:AllowanceChargeReasonCode", document ? id(6) : id(4)));
    c.push_back(Leaf("cbc:AllowanceChargeReason", document ? id(5) : id(3)));
    c.push_back(Leaf("cbc:MultiplierFactorNumeric", id(2)));
    c.push_back(Amount("cbc:Amount", id(0)));
    c.push_back(Amount("cbc:BaseAmount", id(1)));
    if (document)
        c.push_back(El("cac:TaxCategory",
                       {Leaf("cbc:ID", id(3)), Leaf("cbc:Percent", id(4)), TaxScheme("VAT")}));
    return Each("cac:AllowanceCharge", group, std::move(c));
}

// An invoice line's elements; a sub-invoice line (the extension's BG-DEX-01) has the same, its
// own sub-lines `levels` deep below.
std::vector<Node> LineContent(int levels) {
    std::vector<Node> c = {
        Leaf("cbc:ID", "BT-126"),
        Leaf("cbc:Note", "BT-127"),
        Leaf("cbc:InvoicedQuantity", "BT-129")
            .Attribute("unitCode", "BT-130")
            .Credit("cbc:CreditedQuantity"),
        Amount("cbc:LineExtensionAmount", "BT-131"),
        Leaf("cbc:AccountingCost", "BT-133"),
        El("cac:InvoicePeriod", {Leaf("cbc:StartDate", "BT-134"), Leaf("cbc:EndDate", "BT-135")}),
        El("cac:OrderLineReference", {Leaf("cbc:LineID", "BT-132")}),
        El("cac:DocumentReference", {Leaf("cbc:ID", "BT-128").Attribute("schemeID", "BT-128-1"),
                                     Fixed("cbc:DocumentTypeCode", "130")}),
        AllowanceCharge("BG-27", false, 136, false),
        AllowanceCharge("BG-28", true, 141, false),
        El("cac:Item",
           {Leaf("cbc:Description", "BT-154"), Leaf("cbc:Name", "BT-153"),
            El("cac:BuyersItemIdentification", {Leaf("cbc:ID", "BT-156")}),
            El("cac:SellersItemIdentification", {Leaf("cbc:ID", "BT-155")}),
            El("cac:StandardItemIdentification",
               {Leaf("cbc:ID", "BT-157").Attribute("schemeID", "BT-157-1")}),
            El("cac:OriginCountry", {Leaf("cbc:IdentificationCode", "BT-159")}),
            Each("cac:CommodityClassification", "BT-158",
                 {Leaf("cbc:ItemClassificationCode", "BT-158")
                      .Attribute("listID", "BT-158-1")
                      .Attribute("listVersionID", "BT-158-2")}),
            El("cac:ClassifiedTaxCategory",
               {Leaf("cbc:ID", "BT-151"), Leaf("cbc:Percent", "BT-152"), TaxScheme("VAT")}),
            Each("cac:AdditionalItemProperty", "BG-32",
                 {Leaf("cbc:Name", "BT-160"), Leaf("cbc:Value", "BT-161")})}),
        El("cac:Price",
           {Amount("cbc:PriceAmount", "BT-146"),
            Leaf("cbc:BaseQuantity", "BT-149").Attribute("unitCode", "BT-150"),
            El("cac:AllowanceCharge", {Indicator(false), Amount("cbc:Amount", "BT-147"),
                                       Amount("cbc:BaseAmount", "BT-148")})})};
    if (levels > 0)
        c.push_back(Each("cac:SubInvoiceLine", "BG-DEX-01", LineContent(levels - 1))
                        .Credit("cac:SubCreditNoteLine"));
    return c;
}

Node Line() {
    return Each("cac:InvoiceLine", "BG-25", LineContent(kSubLineLevels))
        .Credit("cac:CreditNoteLine");
}

// The extension's third-party payments (BG-DEX-09); UBL's CreditNote has no place for them.
Node ThirdPartyPayment() {
    return Each("cac:PrepaidPayment", "BG-DEX-09",
                {Leaf("cbc:ID", "BT-DEX-001"), Amount("cbc:PaidAmount", "BT-DEX-002"),
                 Leaf("cbc:InstructionID", "BT-DEX-003")})
        .In(kInvoice);
}

Node Supplier() {
    return El("cac:AccountingSupplierParty",
              {El("cac:Party",
                  {Leaf("cbc:EndpointID", "BT-34").Attribute("schemeID", "BT-34-1"),
                   Each("cac:PartyIdentification", "BT-29",
                        {Leaf("cbc:ID", "BT-29").Attribute("schemeID", "BT-29-1")}),
                   El("cac:PartyIdentification",
                      {Leaf("cbc:ID", "BT-90").FixedAttribute("schemeID", "SEPA", true)}),
                   El("cac:PartyName", {Leaf("cbc:Name", "BT-28")}),
                   Address("cac:PostalAddress", kSeller), PartyTaxScheme("BT-31", "VAT"),
                   PartyTaxScheme("BT-32", "FC"),
                   El("cac:PartyLegalEntity",
                      {Leaf("cbc:RegistrationName", "BT-27"),
                       Leaf("cbc:CompanyID", "BT-30").Attribute("schemeID", "BT-30-1"),
                       Leaf("cbc:CompanyLegalForm", "BT-33")}),
                   Contact(kSeller)})
                   .Always()})
        .Always();
}

Node Customer() {
    return El("cac:AccountingCustomerParty",
              {El("cac:Party",
                  {Leaf("cbc:EndpointID", "BT-49").Attribute("schemeID", "BT-49-1"),
                   El("cac:PartyIdentification",
                      {Leaf("cbc:ID", "BT-46").Attribute("schemeID", "BT-46-1")}),
                   El("cac:PartyName", {Leaf("cbc:Name", "BT-45")}),
                   Address("cac:PostalAddress", kBuyer), PartyTaxScheme("BT-48", "VAT"),
                   El("cac:PartyLegalEntity",
                      {Leaf("cbc:RegistrationName", "BT-44"),
                       Leaf("cbc:CompanyID", "BT-47").Attribute("schemeID", "BT-47-1")}),
                   Contact(kBuyer)})
                   .Always()})
        .Always();
}

Node PaymentMeans() {
    // One payment means per account to pay to; the means' text (UBL-SR-46) and the due date
    // of a credit note (UBL-SR-45) once, in the first.
    return Each(
               "cac:PaymentMeans", "BG-17",
               {Leaf("cbc:PaymentMeansCode", "BT-81").FirstOnlyAttribute("name", "BT-82"),
                Leaf("cbc:PaymentDueDate", "BT-9").In(kCredit).FirstOnly(),
                Leaf("cbc:PaymentID", "BT-83"),
                El("cac:CardAccount",
                   {Leaf("cbc:PrimaryAccountNumberID", "BT-87"), Fixed("cbc:NetworkID", "NA"),
                    Leaf("cbc:HolderName", "BT-88")}),
                El("cac:PayeeFinancialAccount",
                   {Leaf("cbc:ID", "BT-84"), Leaf("cbc:Name", "BT-85"),
                    El("cac:FinancialInstitutionBranch", {Leaf("cbc:ID", "BT-86")})}),
                El("cac:PaymentMandate", {Leaf("cbc:ID", "BT-89"), El("cac:PayerFinancialAccount",
                                                                      {Leaf("cbc:ID", "BT-91")})})})
        .AtLeastOne()
        .If("BT-81");
}

Binding Make() {
    std::vector<Node> top = {
        Leaf("cbc:CustomizationID", "BT-24"),
        Leaf("cbc:ProfileID", "BT-23"),
        Leaf("cbc:ID", "BT-1"),
        Leaf("cbc:IssueDate", "BT-2"),
        Leaf("cbc:TaxPointDate", "BT-7").In(kCredit),
        Leaf("cbc:DueDate", "BT-9").In(kInvoice),
        Leaf("cbc:InvoiceTypeCode", "BT-3").Credit("cbc:CreditNoteTypeCode"),
        Each("cbc:Note", "BG-1", {NoteLeaf("", "BT-22", "BT-21")}),
        Leaf("cbc:TaxPointDate", "BT-7").In(kInvoice),
        Leaf("cbc:DocumentCurrencyCode", "BT-5"),
        Leaf("cbc:TaxCurrencyCode", "BT-6"),
        Leaf("cbc:AccountingCost", "BT-19"),
        Leaf("cbc:BuyerReference", "BT-10"),
        El("cac:InvoicePeriod", {Leaf("cbc:StartDate", "BT-73"), Leaf("cbc:EndDate", "BT-74"),
                                 Leaf("cbc:DescriptionCode", "BT-8")}),
        // The order's ID is required; a sales order alone stands with "NA".
        El("cac:OrderReference", {Leaf("cbc:ID", "BT-13"), Fixed("cbc:ID", "NA").Unless("BT-13"),
                                  Leaf("cbc:SalesOrderID", "BT-14")}),
        Each("cac:BillingReference", "BG-3",
             {El("cac:InvoiceDocumentReference",
                 {Leaf("cbc:ID", "BT-25"), Leaf("cbc:IssueDate", "BT-26")})}),
        El("cac:DespatchDocumentReference", {Leaf("cbc:ID", "BT-16")}),
        El("cac:ReceiptDocumentReference", {Leaf("cbc:ID", "BT-15")}),
        El("cac:OriginatorDocumentReference", {Leaf("cbc:ID", "BT-17")}).In(kInvoice),
        El("cac:ContractDocumentReference", {Leaf("cbc:ID", "BT-12")}),
        El("cac:AdditionalDocumentReference",
           {Leaf("cbc:ID", "BT-18").Attribute("schemeID", "BT-18-1"),
            Fixed("cbc:DocumentTypeCode", "130").Key()}),
        // The credit note has no project reference of its own.
        El("cac:AdditionalDocumentReference",
           {Leaf("cbc:ID", "BT-11"), Fixed("cbc:DocumentTypeCode", "50").Key()})
            .In(kCredit),
        Each("cac:AdditionalDocumentReference", "BG-24",
             {Leaf("cbc:ID", "BT-122"), Leaf("cbc:DocumentDescription", "BT-123"),
              El("cac:Attachment", {Leaf("cbc:EmbeddedDocumentBinaryObject", "BT-125")
                                        .Attribute("mimeCode", "BT-125-1")
                                        .Attribute("filename", "BT-125-2"),
                                    El("cac:ExternalReference", {Leaf("cbc:URI", "BT-124")})})}),
        El("cac:OriginatorDocumentReference", {Leaf("cbc:ID", "BT-17")}).In(kCredit),
        El("cac:ProjectReference", {Leaf("cbc:ID", "BT-11")}).In(kInvoice),
        Supplier(),
        Customer(),
        El("cac:PayeeParty",
           {El("cac:PartyIdentification",
               {Leaf("cbc:ID", "BT-60").Attribute("schemeID", "BT-60-1")}),
            El("cac:PartyIdentification",
               {Leaf("cbc:ID", "BT-90").FixedAttribute("schemeID", "SEPA", true)})
                .ReadOnly(),
            El("cac:PartyName", {Leaf("cbc:Name", "BT-59")}),
            El("cac:PartyLegalEntity",
               {Leaf("cbc:CompanyID", "BT-61").Attribute("schemeID", "BT-61-1")})}),
        El("cac:TaxRepresentativeParty",
           {El("cac:PartyName", {Leaf("cbc:Name", "BT-62")}),
            Address("cac:PostalAddress", kTaxRepresentative), PartyTaxScheme("BT-63", "VAT")}),
        El("cac:Delivery",
           {Leaf("cbc:ActualDeliveryDate", "BT-72"),
            El("cac:DeliveryLocation", {Leaf("cbc:ID", "BT-71").Attribute("schemeID", "BT-71-1"),
                                        Address("cac:Address", kDeliverTo)}),
            El("cac:DeliveryParty", {El("cac:PartyName", {Leaf("cbc:Name", "BT-70")})})}),
        PaymentMeans(),
        El("cac:PaymentTerms", {Leaf("cbc:Note", "BT-20")}),
        ThirdPartyPayment(),
        AllowanceCharge("BG-20", false, 92, true),
        AllowanceCharge("BG-21", true, 99, true),
        El("cac:TaxTotal",
           {Leaf("cbc:TaxAmount", "BT-110").KeyAttribute("currencyID", "BT-5"),
            Each("cac:TaxSubtotal", "BG-23",
                 {Amount("cbc:TaxableAmount", "BT-116"), Amount("cbc:TaxAmount", "BT-117"),
                  El("cac:TaxCategory",
                     {Leaf("cbc:ID", "BT-118"), Leaf("cbc:Percent", "BT-119"),
                      Leaf("cbc:TaxExemptionReasonCode", "BT-121"),
                      Leaf("cbc:TaxExemptionReason", "BT-120"), TaxScheme("VAT")})})})
            .Always(),
        El("cac:TaxTotal", {Leaf("cbc:TaxAmount", "BT-111").KeyAttribute("currencyID", "BT-6")}),
        El("cac:LegalMonetaryTotal",
           {Amount("cbc:LineExtensionAmount", "BT-106"), Amount("cbc:TaxExclusiveAmount", "BT-109"),
            Amount("cbc:TaxInclusiveAmount", "BT-112"),
            Amount("cbc:AllowanceTotalAmount", "BT-107"), Amount("cbc:ChargeTotalAmount", "BT-108"),
            Amount("cbc:PrepaidAmount", "BT-113"), Amount("cbc:PayableRoundingAmount", "BT-114"),
            Amount("cbc:PayableAmount", "BT-115")})
            .Always(),
        Line(),
    };
    return Binding(
        El("Invoice", std::move(top)).Credit("CreditNote"),
        {{"", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"},
         {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
         {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"}},
        "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2");
}

}  // namespace ubl_syntax

const Binding& UblBinding() {
    static const Binding binding = ubl_syntax::Make();
    return binding;
}

std::string WriteUbl(const Invoice& invoice, Profile profile, std::string_view number,
                     std::string_view issue_date) {
    bool credit = invoice.root.Value("BT-3") == "381";
    const Group& tree =
        invoice.written.Empty() ? Group(Written(invoice, profile)) : invoice.written;
    return UblBinding().Write(tree, credit ? Document::CreditNote : Document::Invoice, number,
                              issue_date);
}

}  // namespace vexo::einvoice
