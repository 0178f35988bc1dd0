// UN/CEFACT Cross Industry Invoice D16B as XRechnung 3.0 and Factur-X/ZUGFeRD EN 16931 use it,
// elements in the order of the schema.

#include <algorithm>

#include "model.h"
#include "xml_writer.h"

namespace vexo::einvoice {
namespace {

std::string Date102(std::string_view date) {
    std::string d(date);
    d.erase(std::remove(d.begin(), d.end(), '-'), d.end());
    return d;
}

class Cii {
public:
    Cii(const Invoice& inv, Profile profile) : inv_(inv), root_(inv.root), profile_(profile) {}
    std::string Write(std::string_view number, std::string_view issue_date);

private:
    void DateTime(std::string_view tag, const std::string& date, bool qualified = false) {
        if (date.empty()) return;
        x_.Open(tag);
        x_.Leaf(qualified ? "qdt:DateTimeString" : "udt:DateTimeString", Date102(date),
                {{"format", "102"}});
        x_.Close();
    }
    void Address(const Group* a, const char* postcode, const char* l1, const char* l2,
                 const char* l3, const char* city, const char* country, const char* subdivision) {
        if (!a || a->Empty()) return;
        x_.Open("ram:PostalTradeAddress");
        x_.Leaf("ram:PostcodeCode", a->Value(postcode));
        x_.Leaf("ram:LineOne", a->Value(l1));
        x_.Leaf("ram:LineTwo", a->Value(l2));
        x_.Leaf("ram:LineThree", a->Value(l3));
        x_.Leaf("ram:CityName", a->Value(city));
        x_.Leaf("ram:CountryID", a->Value(country));
        x_.Leaf("ram:CountrySubDivisionName", a->Value(subdivision));
        x_.Close();
    }
    void Contact(const Group* c, const char* name, const char* phone, const char* mail) {
        if (!c || c->Empty()) return;
        x_.Open("ram:DefinedTradeContact");
        x_.Leaf("ram:PersonName", c->Value(name));
        if (c->Has(phone)) {
            x_.Open("ram:TelephoneUniversalCommunication");
            x_.Leaf("ram:CompleteNumber", c->Value(phone));
            x_.Close();
        }
        if (c->Has(mail)) {
            x_.Open("ram:EmailURIUniversalCommunication");
            x_.Leaf("ram:URIID", c->Value(mail));
            x_.Close();
        }
        x_.Close();
    }
    void TaxRegistration(const std::string& id, const char* scheme) {
        if (id.empty()) return;
        x_.Open("ram:SpecifiedTaxRegistration");
        x_.Leaf("ram:ID", id, {{"schemeID", scheme}});
        x_.Close();
    }
    void Tax(const std::string& category, const std::optional<Decimal>& rate) {
        x_.Leaf("ram:TypeCode", "VAT");
        x_.Leaf("ram:CategoryCode", category);
        if (rate && category != "O") x_.Leaf("ram:RateApplicablePercent", rate->Text());
    }
    void AllowanceCharge(const einvoice::AllowanceCharge& a, bool document) {
        x_.Open("ram:SpecifiedTradeAllowanceCharge");
        x_.Open("ram:ChargeIndicator");
        x_.Leaf("udt:Indicator", a.charge ? "true" : "false");
        x_.Close();
        if (a.percent) x_.Leaf("ram:CalculationPercent", a.percent->Text());
        if (a.base) x_.Leaf("ram:BasisAmount", a.base->Fixed(2));
        x_.Leaf("ram:ActualAmount", a.amount.Fixed(2));
        x_.Leaf("ram:ReasonCode", a.reason_code);
        x_.Leaf("ram:Reason", a.reason);
        if (document) {
            x_.Open("ram:CategoryTradeTax");
            Tax(a.category, a.rate);
            x_.Close();
        }
        x_.Close();
    }
    void Party(const char* tag, const Group* p, bool seller);
    void Line(const einvoice::Line& l);
    void Settlement();

    const Invoice& inv_;
    const Group& root_;
    Profile profile_;
    XmlWriter x_;
};

void Cii::Party(const char* tag, const Group* p, bool seller) {
    Group none;
    if (!p) p = &none;
    x_.Open(tag);
    x_.Leaf("ram:ID", p->Value(seller ? "BT-29" : "BT-46"));
    x_.Leaf("ram:Name", p->Value(seller ? "BT-27" : "BT-44"));
    if (seller) x_.Leaf("ram:Description", p->Value("BT-33"));
    std::string reg = p->Value(seller ? "BT-30" : "BT-47");
    std::string trading = p->Value(seller ? "BT-28" : "BT-45");
    if (!reg.empty() || !trading.empty()) {
        x_.Open("ram:SpecifiedLegalOrganization");
        x_.Leaf("ram:ID", reg);
        x_.Leaf("ram:TradingBusinessName", trading);
        x_.Close();
    }
    if (seller) {
        Contact(p->Sub("BG-6"), "BT-41", "BT-42", "BT-43");
        Address(p->Sub("BG-5"), "BT-38", "BT-35", "BT-36", "BT-162", "BT-37", "BT-40", "BT-39");
    } else {
        Contact(p->Sub("BG-9"), "BT-56", "BT-57", "BT-58");
        Address(p->Sub("BG-8"), "BT-53", "BT-50", "BT-51", "BT-163", "BT-52", "BT-55", "BT-54");
    }
    std::string address = p->Value(seller ? "BT-34" : "BT-49");
    if (!address.empty()) {
        x_.Open("ram:URIUniversalCommunication");
        x_.Leaf("ram:URIID", address, {{"schemeID", p->Value(seller ? "BT-34-1" : "BT-49-1")}});
        x_.Close();
    }
    TaxRegistration(p->Value(seller ? "BT-31" : "BT-48"), "VA");
    if (seller) TaxRegistration(p->Value("BT-32"), "FC");
    x_.Close();
}

void Cii::Line(const einvoice::Line& l) {
    x_.Open("ram:IncludedSupplyChainTradeLineItem");
    x_.Open("ram:AssociatedDocumentLineDocument");
    x_.Leaf("ram:LineID", l.id);
    if (!l.note.empty()) {
        x_.Open("ram:IncludedNote");
        x_.Leaf("ram:Content", l.note);
        x_.Close();
    }
    x_.Close();
    x_.Open("ram:SpecifiedTradeProduct");
    x_.Leaf("ram:SellerAssignedID", l.seller_item_id);
    x_.Leaf("ram:Name", l.name);
    x_.Leaf("ram:Description", l.description);
    x_.Close();
    x_.Open("ram:SpecifiedLineTradeAgreement");
    x_.Open("ram:NetPriceProductTradePrice");
    x_.Leaf("ram:ChargeAmount", l.price.Text());
    if (l.base_quantity)
        x_.Leaf("ram:BasisQuantity", l.base_quantity->Text(), {{"unitCode", l.unit}});
    x_.Close();
    x_.Close();
    x_.Open("ram:SpecifiedLineTradeDelivery");
    x_.Leaf("ram:BilledQuantity", l.quantity.Text(), {{"unitCode", l.unit}});
    x_.Close();
    x_.Open("ram:SpecifiedLineTradeSettlement");
    x_.Open("ram:ApplicableTradeTax");
    Tax(l.category, l.rate);
    x_.Close();
    if (!l.period_start.empty() || !l.period_end.empty()) {
        x_.Open("ram:BillingSpecifiedPeriod");
        DateTime("ram:StartDateTime", l.period_start);
        DateTime("ram:EndDateTime", l.period_end);
        x_.Close();
    }
    for (const auto& a : l.allowances) AllowanceCharge(a, false);
    for (const auto& c : l.charges) AllowanceCharge(c, false);
    x_.Open("ram:SpecifiedTradeSettlementLineMonetarySummation");
    x_.Leaf("ram:LineTotalAmount", l.net.Fixed(2));
    x_.Close();
    x_.Close();
    x_.Close();
}

void Cii::Settlement() {
    Group none;
    const Group* pay = root_.Sub("BG-16");
    if (!pay) pay = &none;
    const Group* debit = pay->Sub("BG-19");
    if (!debit) debit = &none;
    const Group* card = pay->Sub("BG-18");
    std::string currency = root_.Value("BT-5");

    x_.Open("ram:ApplicableHeaderTradeSettlement");
    x_.Leaf("ram:CreditorReferenceID", debit->Value("BT-90"));
    x_.Leaf("ram:PaymentReference", pay->Value("BT-83"));
    x_.Leaf("ram:InvoiceCurrencyCode", currency);
    std::string means = pay->Value("BT-81");
    if (!means.empty()) {
        // One payment means per account to pay to.
        const auto& accounts = pay->All("BG-17");
        size_t n = accounts.empty() ? 1 : accounts.size();
        for (size_t i = 0; i < n; ++i) {
            x_.Open("ram:SpecifiedTradeSettlementPaymentMeans");
            x_.Leaf("ram:TypeCode", means);
            x_.Leaf("ram:Information", pay->Value("BT-82"));
            if (card && !card->Empty()) {
                x_.Open("ram:ApplicableTradeSettlementFinancialCard");
                x_.Leaf("ram:ID", card->Value("BT-87"));
                x_.Leaf("ram:CardholderName", card->Value("BT-88"));
                x_.Close();
            }
            if (debit->Has("BT-91")) {
                x_.Open("ram:PayerPartyDebtorFinancialAccount");
                x_.Leaf("ram:IBANID", debit->Value("BT-91"));
                x_.Close();
            }
            if (!accounts.empty()) {
                const Group& a = accounts[i];
                x_.Open("ram:PayeePartyCreditorFinancialAccount");
                x_.Leaf("ram:IBANID", a.Value("BT-84"));
                x_.Leaf("ram:AccountName", a.Value("BT-85"));
                x_.Close();
                if (a.Has("BT-86")) {
                    x_.Open("ram:PayeeSpecifiedCreditorFinancialInstitution");
                    x_.Leaf("ram:BICID", a.Value("BT-86"));
                    x_.Close();
                }
            }
            x_.Close();
        }
    }
    for (const VatBreakdown& v : inv_.vat) {
        x_.Open("ram:ApplicableTradeTax");
        x_.Leaf("ram:CalculatedAmount", v.tax.Fixed(2));
        x_.Leaf("ram:TypeCode", "VAT");
        x_.Leaf("ram:ExemptionReason", v.reason);
        x_.Leaf("ram:BasisAmount", v.basis.Fixed(2));
        x_.Leaf("ram:CategoryCode", v.category);
        x_.Leaf("ram:ExemptionReasonCode", v.reason_code);
        x_.Leaf("ram:RateApplicablePercent", v.rate.Text());
        x_.Close();
    }
    const Group* delivery = root_.Sub("BG-13");
    const Group* period = delivery ? delivery->Sub("BG-14") : nullptr;
    if (period && (period->Has("BT-73") || period->Has("BT-74"))) {
        x_.Open("ram:BillingSpecifiedPeriod");
        DateTime("ram:StartDateTime", period->Value("BT-73"));
        DateTime("ram:EndDateTime", period->Value("BT-74"));
        x_.Close();
    }
    for (const auto& a : inv_.allowances) AllowanceCharge(a, true);
    for (const auto& c : inv_.charges) AllowanceCharge(c, true);
    std::string terms = root_.Value("BT-20"), due = root_.Value("BT-9"),
                mandate = debit->Value("BT-89");
    if (!terms.empty() || !due.empty() || !mandate.empty()) {
        x_.Open("ram:SpecifiedTradePaymentTerms");
        x_.Leaf("ram:Description", terms);
        DateTime("ram:DueDateDateTime", due);
        x_.Leaf("ram:DirectDebitMandateID", mandate);
        x_.Close();
    }
    const Group* totals = root_.Sub("BG-22");
    x_.Open("ram:SpecifiedTradeSettlementHeaderMonetarySummation");
    x_.Leaf("ram:LineTotalAmount", inv_.line_total.Fixed(2));
    if (!inv_.charges.empty()) x_.Leaf("ram:ChargeTotalAmount", inv_.charge_total.Fixed(2));
    if (!inv_.allowances.empty())
        x_.Leaf("ram:AllowanceTotalAmount", inv_.allowance_total.Fixed(2));
    x_.Leaf("ram:TaxBasisTotalAmount", inv_.without_vat.Fixed(2));
    x_.Leaf("ram:TaxTotalAmount", inv_.vat_total.Fixed(2), {{"currencyID", currency}});
    if (totals && totals->Has("BT-114")) x_.Leaf("ram:RoundingAmount", inv_.rounding.Fixed(2));
    x_.Leaf("ram:GrandTotalAmount", inv_.with_vat.Fixed(2));
    if (totals && totals->Has("BT-113")) x_.Leaf("ram:TotalPrepaidAmount", inv_.paid.Fixed(2));
    x_.Leaf("ram:DuePayableAmount", inv_.due.Fixed(2));
    x_.Close();
    if (const Group* preceding = root_.Sub("BG-3"); preceding && preceding->Has("BT-25")) {
        x_.Open("ram:InvoiceReferencedDocument");
        x_.Leaf("ram:IssuerAssignedID", preceding->Value("BT-25"));
        DateTime("ram:FormattedIssueDateTime", preceding->Value("BT-26"), true);
        x_.Close();
    }
    x_.Close();
}

std::string Cii::Write(std::string_view number, std::string_view issue_date) {
    x_.Open("rsm:CrossIndustryInvoice",
            {{"xmlns:rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
             {"xmlns:ram",
              "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
             {"xmlns:qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100"},
             {"xmlns:udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"}});
    x_.Open("rsm:ExchangedDocumentContext");
    if (profile_ == Profile::XRechnung) {
        x_.Open("ram:BusinessProcessSpecifiedDocumentContextParameter");
        x_.Leaf("ram:ID", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
        x_.Close();
    }
    x_.Open("ram:GuidelineSpecifiedDocumentContextParameter");
    x_.Leaf("ram:ID", SpecificationId(profile_));
    x_.Close();
    x_.Close();

    x_.Open("rsm:ExchangedDocument");
    x_.Leaf("ram:ID", number);
    x_.Leaf("ram:TypeCode", root_.Value("BT-3"));
    DateTime("ram:IssueDateTime", std::string(issue_date));
    for (const Group& note : root_.All("BG-1")) {
        x_.Open("ram:IncludedNote");
        x_.Leaf("ram:Content", note.Value("BT-22"));
        x_.Leaf("ram:SubjectCode", note.Value("BT-21"));
        x_.Close();
    }
    x_.Close();

    x_.Open("rsm:SupplyChainTradeTransaction");
    for (const auto& l : inv_.lines) Line(l);
    x_.Open("ram:ApplicableHeaderTradeAgreement");
    x_.Leaf("ram:BuyerReference", root_.Value("BT-10"));
    Party("ram:SellerTradeParty", root_.Sub("BG-4"), true);
    Party("ram:BuyerTradeParty", root_.Sub("BG-7"), false);
    if (root_.Has("BT-13")) {
        x_.Open("ram:BuyerOrderReferencedDocument");
        x_.Leaf("ram:IssuerAssignedID", root_.Value("BT-13"));
        x_.Close();
    }
    x_.Close();

    x_.Open("ram:ApplicableHeaderTradeDelivery");
    if (const Group* d = root_.Sub("BG-13")) {
        const Group* to = d->Sub("BG-15");
        if (d->Has("BT-70") || (to && !to->Empty())) {
            x_.Open("ram:ShipToTradeParty");
            x_.Leaf("ram:Name", d->Value("BT-70"));
            Address(to, "BT-78", "BT-75", "BT-76", "BT-165", "BT-77", "BT-80", "BT-79");
            x_.Close();
        }
        if (d->Has("BT-72")) {
            x_.Open("ram:ActualDeliverySupplyChainEvent");
            DateTime("ram:OccurrenceDateTime", d->Value("BT-72"));
            x_.Close();
        }
    }
    x_.Close();
    Settlement();
    return x_.Finish();
}

}  // namespace

std::string_view SpecificationId(Profile profile) {
    return Info(profile).specification;
}

std::string WriteCii(const Invoice& invoice, Profile profile, std::string_view number,
                     std::string_view issue_date) {
    return Cii(invoice, profile).Write(number, issue_date);
}

}  // namespace vexo::einvoice
