// The XML's business terms into the tree: each term's place in CII and in UBL Invoice and
// CreditNote, read backwards. Paths are local names from the element around; "A|B" takes the
// first that is there, a last step "@name" an attribute.
#include <functional>

#include "receive.h"
#include "terms.h"

namespace vexo::receive {
namespace {

using einvoice::Group;
using einvoice::xml::Element;

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t begin = 0;;) {
        size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) return parts;
        begin = end + 1;
    }
}

// Every element at `path` below `from` (each step over every match), in document order.
void Collect(const Element* from, const std::vector<std::string_view>& steps, size_t step,
             std::vector<const Element*>& out) {
    if (step == steps.size()) {
        out.push_back(from);
        return;
    }
    for (const Element* child : from->children)
        if (child->local == steps[step]) Collect(child, steps, step + 1, out);
}

std::vector<const Element*> AllAt(const Element* from, std::string_view path) {
    std::vector<const Element*> out;
    if (path.empty() || path == ".") return {from};
    for (std::string_view alternative : Split(path, '|')) {
        Collect(from, Split(alternative, '/'), 0, out);
        if (!out.empty()) break;
    }
    return out;
}

// The value at `path` ("…/@unitCode" for an attribute); nullopt when not there.
std::optional<std::string> ValueAt(const Element* from, std::string_view path) {
    for (std::string_view alternative : Split(path, '|')) {
        size_t at = alternative.rfind("/@");
        std::string_view elements =
            at == std::string_view::npos ? alternative : alternative.substr(0, at);
        auto found = AllAt(from, elements);
        if (found.empty()) continue;
        if (at == std::string_view::npos) return found[0]->text;
        if (const auto* a = found[0]->Attr(alternative.substr(at + 2))) return a->value;
    }
    return std::nullopt;
}

struct Binding {
    const char* id;
    const char* cii;
    const char* ubl;
};

#define CII_AGREEMENT "SupplyChainTradeTransaction/ApplicableHeaderTradeAgreement/"
#define CII_DELIVERY "SupplyChainTradeTransaction/ApplicableHeaderTradeDelivery/"
#define CII_SETTLEMENT "SupplyChainTradeTransaction/ApplicableHeaderTradeSettlement/"
#define CII_TOTALS CII_SETTLEMENT "SpecifiedTradeSettlementHeaderMonetarySummation/"
#define CII_SELLER CII_AGREEMENT "SellerTradeParty/"
#define CII_BUYER CII_AGREEMENT "BuyerTradeParty/"
#define UBL_SELLER "AccountingSupplierParty/Party/"
#define UBL_BUYER "AccountingCustomerParty/Party/"

// The terms that do not repeat, from the document's root.
const Binding kTop[] = {
    {"BT-1", "ExchangedDocument/ID", "ID"},
    {"BT-2", "ExchangedDocument/IssueDateTime/DateTimeString", "IssueDate"},
    {"BT-3", "ExchangedDocument/TypeCode", "InvoiceTypeCode|CreditNoteTypeCode"},
    {"BT-5", CII_SETTLEMENT "InvoiceCurrencyCode", "DocumentCurrencyCode"},
    {"BT-9", CII_SETTLEMENT "SpecifiedTradePaymentTerms/DueDateDateTime/DateTimeString",
     "DueDate|PaymentMeans/PaymentDueDate"},
    {"BT-10", CII_AGREEMENT "BuyerReference", "BuyerReference"},
    {"BT-13", CII_AGREEMENT "BuyerOrderReferencedDocument/IssuerAssignedID", "OrderReference/ID"},
    {"BT-20", CII_SETTLEMENT "SpecifiedTradePaymentTerms/Description", "PaymentTerms/Note"},
    {"BT-23", "ExchangedDocumentContext/BusinessProcessSpecifiedDocumentContextParameter/ID",
     "ProfileID"},
    {"BT-24", "ExchangedDocumentContext/GuidelineSpecifiedDocumentContextParameter/ID",
     "CustomizationID"},
    {"BT-27", CII_SELLER "Name", UBL_SELLER "PartyLegalEntity/RegistrationName"},
    {"BT-28", CII_SELLER "SpecifiedLegalOrganization/TradingBusinessName",
     UBL_SELLER "PartyName/Name"},
    {"BT-34", CII_SELLER "URIUniversalCommunication/URIID", UBL_SELLER "EndpointID"},
    {"BT-35", CII_SELLER "PostalTradeAddress/LineOne", UBL_SELLER "PostalAddress/StreetName"},
    {"BT-36", CII_SELLER "PostalTradeAddress/LineTwo",
     UBL_SELLER "PostalAddress/AdditionalStreetName"},
    {"BT-37", CII_SELLER "PostalTradeAddress/CityName", UBL_SELLER "PostalAddress/CityName"},
    {"BT-38", CII_SELLER "PostalTradeAddress/PostcodeCode", UBL_SELLER "PostalAddress/PostalZone"},
    {"BT-40", CII_SELLER "PostalTradeAddress/CountryID",
     UBL_SELLER "PostalAddress/Country/IdentificationCode"},
    {"BT-41",
     CII_SELLER "DefinedTradeContact/PersonName|" CII_SELLER "DefinedTradeContact/DepartmentName",
     UBL_SELLER "Contact/Name"},
    {"BT-42", CII_SELLER "DefinedTradeContact/TelephoneUniversalCommunication/CompleteNumber",
     UBL_SELLER "Contact/Telephone"},
    {"BT-43", CII_SELLER "DefinedTradeContact/EmailURIUniversalCommunication/URIID",
     UBL_SELLER "Contact/ElectronicMail"},
    {"BT-44", CII_BUYER "Name", UBL_BUYER "PartyLegalEntity/RegistrationName"},
    {"BT-46", CII_BUYER "ID|" CII_BUYER "GlobalID", UBL_BUYER "PartyIdentification/ID"},
    {"BT-48", CII_BUYER "SpecifiedTaxRegistration/ID", UBL_BUYER "PartyTaxScheme/CompanyID"},
    {"BT-49", CII_BUYER "URIUniversalCommunication/URIID", UBL_BUYER "EndpointID"},
    {"BT-50", CII_BUYER "PostalTradeAddress/LineOne", UBL_BUYER "PostalAddress/StreetName"},
    {"BT-51", CII_BUYER "PostalTradeAddress/LineTwo",
     UBL_BUYER "PostalAddress/AdditionalStreetName"},
    {"BT-52", CII_BUYER "PostalTradeAddress/CityName", UBL_BUYER "PostalAddress/CityName"},
    {"BT-53", CII_BUYER "PostalTradeAddress/PostcodeCode", UBL_BUYER "PostalAddress/PostalZone"},
    {"BT-55", CII_BUYER "PostalTradeAddress/CountryID",
     UBL_BUYER "PostalAddress/Country/IdentificationCode"},
    {"BT-72", CII_DELIVERY "ActualDeliverySupplyChainEvent/OccurrenceDateTime/DateTimeString",
     "Delivery/ActualDeliveryDate"},
    {"BT-73", CII_SETTLEMENT "BillingSpecifiedPeriod/StartDateTime/DateTimeString",
     "InvoicePeriod/StartDate"},
    {"BT-74", CII_SETTLEMENT "BillingSpecifiedPeriod/EndDateTime/DateTimeString",
     "InvoicePeriod/EndDate"},
    {"BT-81", CII_SETTLEMENT "SpecifiedTradeSettlementPaymentMeans/TypeCode",
     "PaymentMeans/PaymentMeansCode"},
    {"BT-106", CII_TOTALS "LineTotalAmount", "LegalMonetaryTotal/LineExtensionAmount"},
    {"BT-107", CII_TOTALS "AllowanceTotalAmount", "LegalMonetaryTotal/AllowanceTotalAmount"},
    {"BT-108", CII_TOTALS "ChargeTotalAmount", "LegalMonetaryTotal/ChargeTotalAmount"},
    {"BT-109", CII_TOTALS "TaxBasisTotalAmount", "LegalMonetaryTotal/TaxExclusiveAmount"},
    {"BT-110", CII_TOTALS "TaxTotalAmount", "TaxTotal/TaxAmount"},
    {"BT-112", CII_TOTALS "GrandTotalAmount", "LegalMonetaryTotal/TaxInclusiveAmount"},
    {"BT-113", CII_TOTALS "TotalPrepaidAmount", "LegalMonetaryTotal/PrepaidAmount"},
    {"BT-115", CII_TOTALS "DuePayableAmount", "LegalMonetaryTotal/PayableAmount"},
};

// A repeating group: where its instances stand and its terms within each.
struct Repeating {
    const char* id;
    const char* cii;
    const char* ubl;
    std::vector<Binding> terms;
};

const Repeating kRepeating[] = {
    {"BG-1", "ExchangedDocument/IncludedNote", "Note", {{"BT-22", "Content", "."}}},
    // CII names the account and the bank (BIC) side by side in the payment means.
    {"BG-17",
     CII_SETTLEMENT "SpecifiedTradeSettlementPaymentMeans",
     "PaymentMeans/PayeeFinancialAccount",
     {{"BT-84",
       "PayeePartyCreditorFinancialAccount/IBANID|PayeePartyCreditorFinancialAccount/ProprietaryID",
       "ID"},
      {"BT-85", "PayeePartyCreditorFinancialAccount/AccountName", "Name"},
      {"BT-86", "PayeeSpecifiedCreditorFinancialInstitution/BICID",
       "FinancialInstitutionBranch/ID"}}},
    {"BG-23",
     CII_SETTLEMENT "ApplicableTradeTax",
     "TaxTotal/TaxSubtotal",
     {{"BT-116", "BasisAmount", "TaxableAmount"},
      {"BT-117", "CalculatedAmount", "TaxAmount"},
      {"BT-118", "CategoryCode", "TaxCategory/ID"},
      {"BT-119", "RateApplicablePercent", "TaxCategory/Percent"},
      {"BT-120", "ExemptionReason", "TaxCategory/TaxExemptionReason"},
      {"BT-121", "ExemptionReasonCode", "TaxCategory/TaxExemptionReasonCode"}}},
    {"BG-25",
     "SupplyChainTradeTransaction/IncludedSupplyChainTradeLineItem",
     "InvoiceLine|CreditNoteLine",
     {{"BT-126", "AssociatedDocumentLineDocument/LineID", "ID"},
      {"BT-127", "AssociatedDocumentLineDocument/IncludedNote/Content", "Note"},
      {"BT-129", "SpecifiedLineTradeDelivery/BilledQuantity", "InvoicedQuantity|CreditedQuantity"},
      {"BT-130", "SpecifiedLineTradeDelivery/BilledQuantity/@unitCode",
       "InvoicedQuantity/@unitCode|CreditedQuantity/@unitCode"},
      {"BT-131",
       "SpecifiedLineTradeSettlement/SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount",
       "LineExtensionAmount"},
      {"BT-134", "SpecifiedLineTradeSettlement/BillingSpecifiedPeriod/StartDateTime/DateTimeString",
       "InvoicePeriod/StartDate"},
      {"BT-135", "SpecifiedLineTradeSettlement/BillingSpecifiedPeriod/EndDateTime/DateTimeString",
       "InvoicePeriod/EndDate"},
      {"BT-146", "SpecifiedLineTradeAgreement/NetPriceProductTradePrice/ChargeAmount",
       "Price/PriceAmount"},
      {"BT-151", "SpecifiedLineTradeSettlement/ApplicableTradeTax/CategoryCode",
       "Item/ClassifiedTaxCategory/ID"},
      {"BT-152", "SpecifiedLineTradeSettlement/ApplicableTradeTax/RateApplicablePercent",
       "Item/ClassifiedTaxCategory/Percent"},
      {"BT-153", "SpecifiedTradeProduct/Name", "Item/Name"},
      {"BT-154", "SpecifiedTradeProduct/Description", "Item/Description"}}},
    // Attachments: CII's referenced documents of type 916; UBL's, but the invoiced object (130).
    {"BG-24",
     CII_AGREEMENT "AdditionalReferencedDocument",
     "AdditionalDocumentReference",
     {{"BT-122", "IssuerAssignedID", "ID"},
      {"BT-123", "Name", "DocumentDescription"},
      {"BT-124", "URIID", "Attachment/ExternalReference/URI"},
      {"BT-125-1", "AttachmentBinaryObject/@mimeCode",
       "Attachment/EmbeddedDocumentBinaryObject/@mimeCode"},
      {"BT-125-2", "AttachmentBinaryObject/@filename",
       "Attachment/EmbeddedDocumentBinaryObject/@filename"}}},
};

// Puts `value` of `id` into `group` (whose own id is `group_id`), inside the groups the term
// table names between them.
void Place(Group& group, std::string_view group_id, const std::string& id, std::string value) {
    std::vector<std::string_view> chain;
    const einvoice::Term* term = einvoice::FindTerm(id);
    for (std::string_view parent = term ? term->parent : std::string_view();
         !parent.empty() && parent != group_id;) {
        chain.push_back(parent);
        const einvoice::Term* p = einvoice::FindTerm(parent);
        parent = p ? p->parent : std::string_view();
    }
    Group* at = &group;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) at = &at->Ensure(*it);
    at->terms[id] = std::move(value);
}

std::string Trimmed(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// A term's value as the model keeps it: CII's dates (format 102, "20250131") as "2025-01-31".
std::string ValueOf(const std::string& id, std::string_view text) {
    std::string value = Trimmed(text);
    const einvoice::Term* term = einvoice::FindTerm(id);
    if (term && term->kind == einvoice::Kind::Date && value.size() == 8 &&
        value.find_first_not_of("0123456789") == std::string::npos)
        value = value.substr(0, 4) + "-" + value.substr(4, 2) + "-" + value.substr(6, 2);
    return value;
}

bool Excluded(const Repeating& group, const Element* e, bool cii) {
    if (std::string_view(group.id) != "BG-24") return false;
    if (cii) {
        const Element* type = AllAt(e, "TypeCode").empty() ? nullptr : AllAt(e, "TypeCode")[0];
        return !type || Trimmed(type->text) != "916";
    }
    auto type = ValueAt(e, "DocumentTypeCode");
    return type && Trimmed(*type) == "130";
}

}  // namespace

Group ReadTerms(const einvoice::xml::Document& document, Format format) {
    const bool cii = format == Format::Cii;
    const Element* root = document.Root();
    Group invoice;
    for (const Binding& b : kTop)
        if (auto value = ValueAt(root, cii ? b.cii : b.ubl))
            Place(invoice, "", b.id, ValueOf(b.id, *value));
    // The seller's VAT id and tax number: by the scheme in CII, by the tax scheme in UBL.
    if (cii) {
        for (const Element* e : AllAt(root, CII_SELLER "SpecifiedTaxRegistration/ID")) {
            const auto* scheme = e->Attr("schemeID");
            if (scheme && scheme->value == "VA") Place(invoice, "", "BT-31", Trimmed(e->text));
            if (scheme && scheme->value == "FC") Place(invoice, "", "BT-32", Trimmed(e->text));
        }
    } else {
        for (const Element* e : AllAt(root, UBL_SELLER "PartyTaxScheme")) {
            auto id = ValueAt(e, "CompanyID");
            if (!id) continue;
            auto scheme = ValueAt(e, "TaxScheme/ID");
            Place(invoice, "", scheme && Trimmed(*scheme) == "VAT" ? "BT-31" : "BT-32",
                  Trimmed(*id));
        }
    }
    for (const Repeating& r : kRepeating) {
        std::vector<Group> instances;
        for (const Element* e : AllAt(root, cii ? r.cii : r.ubl)) {
            if (Excluded(r, e, cii)) continue;
            Group instance;
            for (const Binding& b : r.terms)
                if (auto value = ValueAt(e, cii ? b.cii : b.ubl))
                    Place(instance, r.id, b.id, ValueOf(b.id, *value));
            if (!instance.Empty()) instances.push_back(std::move(instance));
        }
        if (instances.empty()) continue;
        // Within the groups around it (BG-17 inside BG-16).
        const einvoice::Term* term = einvoice::FindTerm(r.id);
        Group* at = &invoice;
        if (term && !term->parent.empty()) at = &invoice.Ensure(term->parent);
        at->groups[r.id] = std::move(instances);
    }
    return invoice;
}

}  // namespace vexo::receive
