// Where each business term stands in UN/CEFACT Cross Industry Invoice D16B as XRechnung 3.0 and
// Factur-X/ZUGFeRD EN 16931 use it, elements in the order of the schema.

#include "binding.h"
#include "model.h"

namespace vexo::einvoice {
namespace cii_syntax {

Node DateTime(std::string tag, std::string term, std::string inner = "udt:DateTimeString") {
    return El(std::move(tag),
              {Leaf(std::move(inner), std::move(term)).FixedAttribute("format", "102").Date()});
}

// An identifier with an optional scheme: ram:ID without, ram:GlobalID with one.
std::vector<Node> Identifier(const std::string& term) {
    std::string scheme = term + "-1";
    std::vector<Node> out;
    out.push_back(Leaf("ram:ID", term).Unless(scheme));
    out.push_back(Leaf("ram:GlobalID", term).Attribute("schemeID", scheme).If(scheme));
    return out;
}

Node Address(const char* l1, const char* l2, const char* l3, const char* city, const char* postcode,
             const char* subdivision, const char* country) {
    return El("ram:PostalTradeAddress",
              {Leaf("ram:PostcodeCode", postcode), Leaf("ram:LineOne", l1), Leaf("ram:LineTwo", l2),
               Leaf("ram:LineThree", l3), Leaf("ram:CityName", city),
               Leaf("ram:CountryID", country), Leaf("ram:CountrySubDivisionName", subdivision)});
}

Node Contact(const char* name, const char* phone, const char* mail) {
    return El("ram:DefinedTradeContact",
              {Leaf("ram:PersonName", name), Leaf("ram:DepartmentName", name).ReadOnly(),
               El("ram:TelephoneUniversalCommunication", {Leaf("ram:CompleteNumber", phone)}),
               El("ram:EmailURIUniversalCommunication", {Leaf("ram:URIID", mail)})});
}

Node TaxRegistration(const char* term, const char* scheme) {
    return El("ram:SpecifiedTaxRegistration",
              {Leaf("ram:ID", term).FixedAttribute("schemeID", scheme, true)});
}

Node Indicator(bool charge) {
    return El("ram:ChargeIndicator", {Fixed("udt:Indicator", charge ? "true" : "false").Key()});
}

// BG-20, BG-21 (document, with the category) and BG-27, BG-28 (line): `first` is the amount's
// term number.
Node AllowanceCharge(const char* group, bool charge, int first, bool document) {
    auto id = [first](int offset) { return "BT-" + std::to_string(first + offset); };
    std::vector<Node> c;
    c.push_back(Indicator(charge));
    c.push_back(Leaf("ram:CalculationPercent", id(2)));
    c.push_back(Leaf("ram:BasisAmount", id(1)));
    c.push_back(Leaf("ram:ActualAmount", id(0)));
    c.push_back(Leaf("ram:ReasonCode", document ? id(6) : id(4)));
    c.push_back(Leaf("ram:Reason", document ? id(5) : id(3)));
    if (document)
        c.push_back(El("ram:CategoryTradeTax",
                       {Fixed("ram:TypeCode", "VAT"), Leaf("ram:CategoryCode", id(3)),
                        Leaf("ram:RateApplicablePercent", id(4))}));
    return Each("ram:SpecifiedTradeAllowanceCharge", group, std::move(c));
}

Node Line() {
    return Each(
        "ram:IncludedSupplyChainTradeLineItem", "BG-25",
        {El("ram:AssociatedDocumentLineDocument",
            {Leaf("ram:LineID", "BT-126"),
             El("ram:IncludedNote", {Leaf("ram:Content", "BT-127")})}),
         El("ram:SpecifiedTradeProduct",
            {Leaf("ram:GlobalID", "BT-157").Attribute("schemeID", "BT-157-1"),
             Leaf("ram:SellerAssignedID", "BT-155"), Leaf("ram:BuyerAssignedID", "BT-156"),
             Leaf("ram:Name", "BT-153"), Leaf("ram:Description", "BT-154"),
             Each("ram:ApplicableProductCharacteristic", "BG-32",
                  {Leaf("ram:Description", "BT-160"), Leaf("ram:Value", "BT-161")}),
             Each("ram:DesignatedProductClassification", "BT-158",
                  {Leaf("ram:ClassCode", "BT-158")
                       .Attribute("listID", "BT-158-1")
                       .Attribute("listVersionID", "BT-158-2")}),
             El("ram:OriginTradeCountry", {Leaf("ram:ID", "BT-159")})}),
         El("ram:SpecifiedLineTradeAgreement",
            {El("ram:BuyerOrderReferencedDocument", {Leaf("ram:LineID", "BT-132")}),
             El("ram:GrossPriceProductTradePrice",
                {Leaf("ram:ChargeAmount", "BT-148"),
                 Leaf("ram:BasisQuantity", "BT-149").Attribute("unitCode", "BT-150").ReadOnly(),
                 El("ram:AppliedTradeAllowanceCharge",
                    {Indicator(false), Leaf("ram:ActualAmount", "BT-147")})}),
             El("ram:NetPriceProductTradePrice",
                {Leaf("ram:ChargeAmount", "BT-146"),
                 Leaf("ram:BasisQuantity", "BT-149").Attribute("unitCode", "BT-150")})}),
         El("ram:SpecifiedLineTradeDelivery",
            {Leaf("ram:BilledQuantity", "BT-129").Attribute("unitCode", "BT-130")}),
         El("ram:SpecifiedLineTradeSettlement",
            {El("ram:ApplicableTradeTax",
                {Fixed("ram:TypeCode", "VAT"), Leaf("ram:CategoryCode", "BT-151"),
                 Leaf("ram:RateApplicablePercent", "BT-152")}),
             El("ram:BillingSpecifiedPeriod",
                {DateTime("ram:StartDateTime", "BT-134"), DateTime("ram:EndDateTime", "BT-135")}),
             AllowanceCharge("BG-27", false, 136, false),
             AllowanceCharge("BG-28", true, 141, false),
             El("ram:SpecifiedTradeSettlementLineMonetarySummation",
                {Leaf("ram:LineTotalAmount", "BT-131")}),
             El("ram:AdditionalReferencedDocument",
                {Leaf("ram:IssuerAssignedID", "BT-128"), Fixed("ram:TypeCode", "130").Key(),
                 Leaf("ram:ReferenceTypeCode", "BT-128-1")}),
             El("ram:ReceivableSpecifiedTradeAccountingAccount", {Leaf("ram:ID", "BT-133")})})});
}

Node Agreement() {
    std::vector<Node> seller;
    seller.push_back(Each("ram:ID", "BT-29", {Self("BT-29")}).Unless("BT-29-1"));
    seller.push_back(Each("ram:GlobalID", "BT-29", {Self("BT-29")})
                         .Attribute("schemeID", "BT-29-1")
                         .If("BT-29-1"));
    for (Node n :
         std::vector<Node>{Leaf("ram:Name", "BT-27"), Leaf("ram:Description", "BT-33"),
                           El("ram:SpecifiedLegalOrganization",
                              {Leaf("ram:ID", "BT-30").Attribute("schemeID", "BT-30-1"),
                               Leaf("ram:TradingBusinessName", "BT-28")}),
                           Contact("BT-41", "BT-42", "BT-43"),
                           Address("BT-35", "BT-36", "BT-162", "BT-37", "BT-38", "BT-39", "BT-40"),
                           El("ram:URIUniversalCommunication",
                              {Leaf("ram:URIID", "BT-34").Attribute("schemeID", "BT-34-1")}),
                           TaxRegistration("BT-31", "VA"), TaxRegistration("BT-32", "FC")})
        seller.push_back(std::move(n));

    std::vector<Node> buyer = Identifier("BT-46");
    for (Node n :
         std::vector<Node>{Leaf("ram:Name", "BT-44"),
                           El("ram:SpecifiedLegalOrganization",
                              {Leaf("ram:ID", "BT-47").Attribute("schemeID", "BT-47-1"),
                               Leaf("ram:TradingBusinessName", "BT-45")}),
                           Contact("BT-56", "BT-57", "BT-58"),
                           Address("BT-50", "BT-51", "BT-163", "BT-52", "BT-53", "BT-54", "BT-55"),
                           El("ram:URIUniversalCommunication",
                              {Leaf("ram:URIID", "BT-49").Attribute("schemeID", "BT-49-1")}),
                           TaxRegistration("BT-48", "VA")})
        buyer.push_back(std::move(n));

    return El("ram:ApplicableHeaderTradeAgreement",
              {Leaf("ram:BuyerReference", "BT-10"),
               El("ram:SellerTradeParty", std::move(seller)).Always(),
               El("ram:BuyerTradeParty", std::move(buyer)).Always(),
               El("ram:SellerTaxRepresentativeTradeParty",
                  {Leaf("ram:Name", "BT-62"),
                   Address("BT-64", "BT-65", "BT-164", "BT-66", "BT-67", "BT-68", "BT-69"),
                   TaxRegistration("BT-63", "VA")}),
               El("ram:SellerOrderReferencedDocument", {Leaf("ram:IssuerAssignedID", "BT-14")}),
               El("ram:BuyerOrderReferencedDocument", {Leaf("ram:IssuerAssignedID", "BT-13")}),
               El("ram:ContractReferencedDocument", {Leaf("ram:IssuerAssignedID", "BT-12")}),
               Each("ram:AdditionalReferencedDocument", "BG-24",
                    {Leaf("ram:IssuerAssignedID", "BT-122"), Leaf("ram:URIID", "BT-124"),
                     Fixed("ram:TypeCode", "916").Key(), Leaf("ram:Name", "BT-123"),
                     Leaf("ram:AttachmentBinaryObject", "BT-125")
                         .Attribute("mimeCode", "BT-125-1")
                         .Attribute("filename", "BT-125-2")}),
               El("ram:AdditionalReferencedDocument",
                  {Leaf("ram:IssuerAssignedID", "BT-17"), Fixed("ram:TypeCode", "50").Key()}),
               El("ram:AdditionalReferencedDocument",
                  {Leaf("ram:IssuerAssignedID", "BT-18"), Fixed("ram:TypeCode", "130").Key(),
                   Leaf("ram:ReferenceTypeCode", "BT-18-1")}),
               El("ram:SpecifiedProcuringProject",
                  {Leaf("ram:ID", "BT-11"), Fixed("ram:Name", "Projektreferenz")})});
}

Node Delivery() {
    std::vector<Node> ship_to = Identifier("BT-71");
    ship_to.push_back(Leaf("ram:Name", "BT-70"));
    ship_to.push_back(Address("BT-75", "BT-76", "BT-165", "BT-77", "BT-78", "BT-79", "BT-80"));
    return El("ram:ApplicableHeaderTradeDelivery",
              {El("ram:ShipToTradeParty", std::move(ship_to)),
               El("ram:ActualDeliverySupplyChainEvent",
                  {DateTime("ram:OccurrenceDateTime", "BT-72")}),
               El("ram:DespatchAdviceReferencedDocument", {Leaf("ram:IssuerAssignedID", "BT-16")}),
               El("ram:ReceivingAdviceReferencedDocument",
                  {Leaf("ram:IssuerAssignedID", "BT-15")})})
        .Always();
}

Node Settlement() {
    std::vector<Node> payee = Identifier("BT-60");
    payee.push_back(Leaf("ram:Name", "BT-59"));
    payee.push_back(El("ram:SpecifiedLegalOrganization",
                       {Leaf("ram:ID", "BT-61").Attribute("schemeID", "BT-61-1")}));
    return El("ram:ApplicableHeaderTradeSettlement",
              {Leaf("ram:CreditorReferenceID", "BT-90"), Leaf("ram:PaymentReference", "BT-83"),
               Leaf("ram:TaxCurrencyCode", "BT-6"), Leaf("ram:InvoiceCurrencyCode", "BT-5"),
               El("ram:PayeeTradeParty", std::move(payee)),
               // One payment means per account to pay to.
               Each("ram:SpecifiedTradeSettlementPaymentMeans", "BG-17",
                    {Leaf("ram:TypeCode", "BT-81"), Leaf("ram:Information", "BT-82"),
                     El("ram:ApplicableTradeSettlementFinancialCard",
                        {Leaf("ram:ID", "BT-87"), Leaf("ram:CardholderName", "BT-88")}),
                     El("ram:PayerPartyDebtorFinancialAccount", {Leaf("ram:IBANID", "BT-91")}),
                     El("ram:PayeePartyCreditorFinancialAccount",
                        {Leaf("ram:IBANID", "BT-84"), Leaf("ram:AccountName", "BT-85"),
                         Leaf("ram:ProprietaryID", "BT-84").ReadOnly()}),
                     El("ram:PayeeSpecifiedCreditorFinancialInstitution",
                        {Leaf("ram:BICID", "BT-86")})})
                   .AtLeastOne(),
               Each("ram:ApplicableTradeTax", "BG-23",
                    {Leaf("ram:CalculatedAmount", "BT-117"), Fixed("ram:TypeCode", "VAT"),
                     Leaf("ram:ExemptionReason", "BT-120"), Leaf("ram:BasisAmount", "BT-116"),
                     Leaf("ram:CategoryCode", "BT-118"), Leaf("ram:ExemptionReasonCode", "BT-121"),
                     // BT-7 once (CII-SR-461), with the first category.
                     DateTime("ram:TaxPointDate", "BT-7", "udt:DateString").FirstOnly(),
                     Leaf("ram:DueDateTypeCode", "BT-8"),
                     Leaf("ram:RateApplicablePercent", "BT-119")}),
               El("ram:BillingSpecifiedPeriod",
                  {DateTime("ram:StartDateTime", "BT-73"), DateTime("ram:EndDateTime", "BT-74")}),
               AllowanceCharge("BG-20", false, 92, true), AllowanceCharge("BG-21", true, 99, true),
               El("ram:SpecifiedTradePaymentTerms",
                  {Leaf("ram:Description", "BT-20"), DateTime("ram:DueDateDateTime", "BT-9"),
                   Leaf("ram:DirectDebitMandateID", "BT-89")}),
               El("ram:SpecifiedTradeSettlementHeaderMonetarySummation",
                  {Leaf("ram:LineTotalAmount", "BT-106"), Leaf("ram:ChargeTotalAmount", "BT-108"),
                   Leaf("ram:AllowanceTotalAmount", "BT-107"),
                   Leaf("ram:TaxBasisTotalAmount", "BT-109"),
                   Leaf("ram:TaxTotalAmount", "BT-110").KeyAttribute("currencyID", "BT-5"),
                   Leaf("ram:TaxTotalAmount", "BT-111").KeyAttribute("currencyID", "BT-6"),
                   Leaf("ram:RoundingAmount", "BT-114"), Leaf("ram:GrandTotalAmount", "BT-112"),
                   Leaf("ram:TotalPrepaidAmount", "BT-113"),
                   Leaf("ram:DuePayableAmount", "BT-115")})
                   .Always(),
               // CII holds one preceding invoice; the checker refuses more.
               Each("ram:InvoiceReferencedDocument", "BG-3",
                    {Leaf("ram:IssuerAssignedID", "BT-25"),
                     DateTime("ram:FormattedIssueDateTime", "BT-26", "qdt:DateTimeString")})
                   .Once(),
               El("ram:ReceivableSpecifiedTradeAccountingAccount", {Leaf("ram:ID", "BT-19")})})
        .Always();
}

Binding Make() {
    Node root = El(
        "rsm:CrossIndustryInvoice",
        {El("rsm:ExchangedDocumentContext",
            {El("ram:BusinessProcessSpecifiedDocumentContextParameter", {Leaf("ram:ID", "BT-23")}),
             El("ram:GuidelineSpecifiedDocumentContextParameter", {Leaf("ram:ID", "BT-24")})})
             .Always(),
         El("rsm:ExchangedDocument",
            {Leaf("ram:ID", "BT-1"), Leaf("ram:TypeCode", "BT-3"),
             DateTime("ram:IssueDateTime", "BT-2"),
             Each("ram:IncludedNote", "BG-1",
                  {Leaf("ram:Content", "BT-22"), Leaf("ram:SubjectCode", "BT-21")})})
             .Always(),
         El("rsm:SupplyChainTradeTransaction", {Line(), Agreement(), Delivery(), Settlement()})
             .Always()});
    return Binding(
        std::move(root),
        {{"rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
         {"ram",
          "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
         {"qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100"},
         {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"}});
}

}  // namespace cii_syntax

const Binding& CiiBinding() {
    static const Binding binding = cii_syntax::Make();
    return binding;
}

std::string_view SpecificationId(Profile profile) {
    return Info(profile).specification;
}

std::string WriteCii(const Invoice& invoice, Profile profile, std::string_view number,
                     std::string_view issue_date) {
    return CiiBinding().Write(Written(invoice, profile, number, issue_date));
}

}  // namespace vexo::einvoice
