// The official business rules evaluated natively, against the official validator: the KoSIT suite
// and faulty copies made here are judged by both (one call of `validate` each way), and every
// difference in verdict or in the set of rule ids is listed. Beside that, the XPath semantics
// the rules lean on (exact decimals, general comparisons, regular expressions) as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "decimal.h"
#include "rules.h"
#include "rules_internal.h"
#include "schema_check.h"
#include "xml_document.h"
#include "xpath.h"

namespace vexo::einvoice {
namespace {

namespace fs = std::filesystem;

const fs::path kShared = VEXO_EINVOICE_DIR;

// A name of its own for a temporary file or folder of this run.
std::string Unique(const char* what) {
    return std::string("vexo-") + what + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(Rules, EveryExpressionOfTheTablesCompiles) {
    std::string problems;
    for (const std::string& p : RuleTableProblems()) problems += p + "\n";
    EXPECT_EQ(problems, "");
}

TEST(Rules, TablesAreThoseTheGeneratorWritesFromTheArtefacts) {
#ifdef _WIN32
    GTEST_SKIP() << "the generator is Python, run natively";
#endif
    if (!fs::exists(kShared / "artefacts")) GTEST_SKIP() << "no " << kShared;
    const fs::path source = VEXO_SOURCE_DIR;
    const fs::path fresh = fs::temp_directory_path() / (Unique("rule-tables") + ".inc");
    std::string command = "python3 '" + (source / "scripts" / "einvoice-rules").string() + "' '" +
                          (kShared / "artefacts").string() + "' '" + fresh.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    bool same = ReadFile(fresh) == ReadFile(source / "core" / "einvoice" / "rule_tables.inc");
    fs::remove(fresh);
    EXPECT_TRUE(same) << "core/einvoice/rule_tables.inc is stale: run scripts/einvoice-rules";
}

// The differential tests run the official validator (Java) natively only.
#ifndef _WIN32
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<fs::path> SuiteFiles() {
    std::vector<fs::path> files;
    const fs::path suite = kShared / "testsuite";
    if (!fs::exists(suite)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(suite))
        if (entry.path().extension() == ".xml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A file's verdict as a set of "E rule" / "W rule" entries (E: fails the file).
using Verdict = std::set<std::string>;

struct Official {
    std::map<std::string, Verdict> verdicts;  // by path
    std::set<std::string> schema_failures;    // refused by the XSD stage
    std::set<std::string> crashed;            // a rule could not be evaluated: refused
};

// One call of the official validator over the files.
Official ValidateOnce(const std::vector<fs::path>& files, bool en16931_only) {
    Official result;
    if (files.empty()) return result;
    std::string list = (fs::temp_directory_path() / Unique("rules-list")).string();
    std::string command = "xargs -0 '" + (kShared / "validate").string() + "'" +
                          (en16931_only ? " --en16931-only" : "") + " < '" + list + "' 2>&1";
    {
        std::ofstream out(list, std::ios::binary);
        for (const fs::path& f : files) out << f.string() << '\0';
    }
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::string current, line;
    char buf[65536];
    while (fgets(buf, sizeof buf, pipe)) {
        line += buf;
        if (line.empty() || line.back() != '\n') continue;
        line.pop_back();
        if (line.rfind("== ", 0) == 0) {
            current = line.substr(3);
            size_t paren = current.rfind(" (");
            if (paren != std::string::npos) current.resize(paren);
            result.verdicts[current];
        } else if (!current.empty() &&
                   (line.rfind("ERROR ", 0) == 0 || line.rfind("WARN ", 0) == 0)) {
            std::istringstream in(line);
            std::string kind, set, id;
            in >> kind >> set >> id;
            if (set == "XSD" || set == "syntax" || set == "read")
                result.schema_failures.insert(current);
            else if (set == "schematron")
                result.crashed.insert(current);
            else
                result.verdicts[current].insert((kind == "ERROR" ? "E " : "W ") + id);
        }
        line.clear();
    }
    pclose(pipe);
    fs::remove(list);
    return result;
}

// The files xmllint refuses by the official schemas (one call per schema): the schema check's to
// judge, and left out of the validator's run, where Saxon would stop at some of them.
std::set<std::string> SchemaRefused(const std::vector<fs::path>& cii,
                                    const std::vector<fs::path>& ubl) {
    std::set<std::string> refused;
    const std::pair<const std::vector<fs::path>*, fs::path> runs[] = {
        {&cii, kShared / "artefacts/en16931/cii/schema/CrossIndustryInvoice_100pD16B.xsd"},
        {&ubl, kShared / "artefacts/ubl21/xsd/maindoc/UBL-Invoice-2.1.xsd"}};
    for (const auto& [files, xsd] : runs) {
        if (files->empty()) continue;
        std::string command = "xmllint --noout --nonet --schema '" + xsd.string() + "'";
        for (const fs::path& f : *files) command += " '" + f.string() + "'";
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (!pipe) continue;
        char buf[65536];
        while (fgets(buf, sizeof buf, pipe)) {
            std::string line = buf;
            size_t at = line.find(" fails to validate");
            if (at != std::string::npos) refused.insert(line.substr(0, at));
        }
        pclose(pipe);
    }
    return refused;
}

// The official verdicts of all files. A rule Saxon cannot evaluate stops the validator's one
// process, and every file after it gets no result: the first of those is the one that stopped
// it, the rest are judged again.
Official Validate(std::vector<fs::path> files, bool en16931_only) {
    Official all;
    while (!files.empty()) {
        Official part = ValidateOnce(files, en16931_only);
        all.schema_failures.insert(part.schema_failures.begin(), part.schema_failures.end());
        size_t stopped = files.size();
        for (size_t i = 0; i < files.size(); ++i)
            if (part.crashed.count(files[i].string())) {
                stopped = i;
                break;
            }
        for (size_t i = 0; i < stopped; ++i)
            all.verdicts[files[i].string()] = part.verdicts[files[i].string()];
        if (stopped == files.size()) break;
        all.crashed.insert(files[stopped].string());
        files.erase(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(stopped) + 1);
    }
    return all;
}

Verdict Native(const fs::path& file, bool xrechnung_rules) {
    auto parsed = xml::Parse(ReadFile(file));
    Verdict v;
    if (!parsed.document) {
        v.insert("E parse");
        return v;
    }
    for (const Finding& f : CheckRules(*parsed.document, xrechnung_rules)) {
        std::string entry = (f.severity == Severity::kError ? "E " : "W ") + f.rule;
        v.insert(entry);
    }
    return v;
}

std::string Show(const Verdict& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? "(nothing)" : out;
}

// Differences between the official verdicts and ours, one line per file.
std::string Differences(const std::vector<fs::path>& files, const Official& official,
                        bool xrechnung_rules, size_t* compared = nullptr) {
    std::string out;
    size_t n = 0;
    for (const fs::path& f : files) {
        if (official.schema_failures.count(f.string())) continue;
        ++n;
        Verdict ours = Native(f, xrechnung_rules);
        if (official.crashed.count(f.string())) {
            if (!ours.count("E RULES-ERROR"))
                out += f.filename().string() +
                       ":\n  official: a rule could not be evaluated\n  native:   " + Show(ours) +
                       "\n";
            continue;
        }
        auto it = official.verdicts.find(f.string());
        if (it == official.verdicts.end()) {
            out += f.string() + ": no official verdict\n";
            continue;
        }
        if (ours != it->second)
            out += f.filename().string() + ":\n  official: " + Show(it->second) +
                   "\n  native:   " + Show(ours) + "\n";
    }
    if (compared) *compared = n;
    return out;
}

// A fault put into a copy of an official instance. `where` names the element: "A>B" is the first
// B after the first A's start tag; the element's text, an attribute or the element itself is
// changed.
enum class Change { kDrop, kEmpty, kText, kCent, kDuplicate, kAttribute, kInsertInto, kReplace };
struct Fault {
    const char* name;
    char syntax;  // 'C' CII, 'U' UBL
    Change change;
    const char* where;
    const char* value = "";
};

const Fault kFaults[] = {
    // a mandatory element dropped
    {"no-number", 'C', Change::kDrop, "rsm:ExchangedDocument>ram:ID"},
    {"no-issue-date", 'C', Change::kDrop, "ram:IssueDateTime"},
    {"no-buyer-reference", 'C', Change::kDrop, "ram:BuyerReference"},
    {"no-seller-name", 'C', Change::kDrop, "ram:SellerTradeParty>ram:Name"},
    {"no-buyer-name", 'C', Change::kDrop, "ram:BuyerTradeParty>ram:Name"},
    {"no-seller-address", 'C', Change::kDrop, "ram:SellerTradeParty>ram:PostalTradeAddress"},
    {"no-seller-city", 'C', Change::kDrop, "ram:SellerTradeParty>ram:CityName"},
    {"no-seller-postcode", 'C', Change::kDrop, "ram:SellerTradeParty>ram:PostcodeCode"},
    {"no-buyer-address", 'C', Change::kDrop, "ram:BuyerTradeParty>ram:PostalTradeAddress"},
    {"no-seller-contact", 'C', Change::kDrop, "ram:SellerTradeParty>ram:DefinedTradeContact"},
    {"no-seller-phone", 'C', Change::kDrop,
     "ram:SellerTradeParty>ram:TelephoneUniversalCommunication"},
    {"no-seller-mail", 'C', Change::kDrop,
     "ram:SellerTradeParty>ram:EmailURIUniversalCommunication"},
    {"no-seller-endpoint", 'C', Change::kDrop,
     "ram:SellerTradeParty>ram:URIUniversalCommunication"},
    {"no-buyer-endpoint", 'C', Change::kDrop, "ram:BuyerTradeParty>ram:URIUniversalCommunication"},
    {"no-seller-vat-id", 'C', Change::kDrop, "ram:SellerTradeParty>ram:SpecifiedTaxRegistration"},
    {"no-currency", 'C', Change::kDrop, "ram:InvoiceCurrencyCode"},
    {"no-tax-basis-total", 'C', Change::kDrop,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:TaxBasisTotalAmount"},
    {"no-grand-total", 'C', Change::kDrop,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:GrandTotalAmount"},
    {"no-due-payable", 'C', Change::kDrop,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:DuePayableAmount"},
    {"no-line-total", 'C', Change::kDrop,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:LineTotalAmount"},
    {"no-tax-total", 'C', Change::kDrop,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:TaxTotalAmount"},
    {"no-vat-breakdown", 'C', Change::kDrop,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax"},
    {"no-vat-category", 'C', Change::kDrop,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax>ram:CategoryCode"},
    {"no-vat-rate", 'C', Change::kDrop,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax>ram:RateApplicablePercent"},
    {"no-line-vat", 'C', Change::kDrop, "ram:SpecifiedLineTradeSettlement>ram:ApplicableTradeTax"},
    {"no-quantity", 'C', Change::kDrop, "ram:IncludedSupplyChainTradeLineItem>ram:BilledQuantity"},
    {"no-line-amount", 'C', Change::kDrop,
     "ram:IncludedSupplyChainTradeLineItem>ram:LineTotalAmount"},
    {"no-item-name", 'C', Change::kDrop, "ram:SpecifiedTradeProduct>ram:Name"},
    {"no-net-price", 'C', Change::kDrop, "ram:NetPriceProductTradePrice"},
    {"no-payment-means-code", 'C', Change::kDrop,
     "ram:SpecifiedTradeSettlementPaymentMeans>ram:TypeCode"},
    {"no-iban", 'C', Change::kDrop, "ram:PayeePartyCreditorFinancialAccount>ram:IBANID"},
    {"no-payment-terms", 'C', Change::kDrop, "ram:SpecifiedTradePaymentTerms"},
    {"no-due-date", 'C', Change::kDrop, "ram:SpecifiedTradePaymentTerms>ram:DueDateDateTime"},
    {"no-business-process", 'C', Change::kDrop,
     "ram:BusinessProcessSpecifiedDocumentContextParameter"},
    {"no-specification", 'C', Change::kDrop, "ram:GuidelineSpecifiedDocumentContextParameter"},
    // a total or a line amount off by a cent
    {"tax-basis-total-cent", 'C', Change::kCent,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:TaxBasisTotalAmount"},
    {"grand-total-cent", 'C', Change::kCent,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:GrandTotalAmount"},
    {"due-payable-cent", 'C', Change::kCent,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:DuePayableAmount"},
    {"line-total-cent", 'C', Change::kCent,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:LineTotalAmount"},
    {"tax-total-cent", 'C', Change::kCent,
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation>ram:TaxTotalAmount"},
    {"vat-amount-cent", 'C', Change::kCent,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax>ram:CalculatedAmount"},
    {"vat-basis-cent", 'C', Change::kCent,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax>ram:BasisAmount"},
    {"line-amount-cent", 'C', Change::kCent,
     "ram:IncludedSupplyChainTradeLineItem>ram:LineTotalAmount"},
    {"net-price-cent", 'C', Change::kCent, "ram:NetPriceProductTradePrice>ram:ChargeAmount"},
    {"quantity-more", 'C', Change::kCent,
     "ram:IncludedSupplyChainTradeLineItem>ram:BilledQuantity"},
    // bad codes, impossible dates, wrong rates and categories
    {"currency-unknown", 'C', Change::kText, "ram:InvoiceCurrencyCode", "XXX"},
    {"type-code-unknown", 'C', Change::kText, "rsm:ExchangedDocument>ram:TypeCode", "999"},
    {"country-unknown", 'C', Change::kText, "ram:SellerTradeParty>ram:CountryID", "XX"},
    {"unit-unknown", 'C', Change::kAttribute, "ram:BilledQuantity", "unitCode=ZZZZ"},
    {"payment-means-unknown", 'C', Change::kText,
     "ram:SpecifiedTradeSettlementPaymentMeans>ram:TypeCode", "99"},
    {"category-unknown", 'C', Change::kText,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax>ram:CategoryCode", "Q"},
    {"category-exempt-without-reason", 'C', Change::kText,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax>ram:CategoryCode", "E"},
    {"category-zero-rate-not-zero", 'C', Change::kText,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax>ram:CategoryCode", "Z"},
    {"rate-wrong", 'C', Change::kText,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax>ram:RateApplicablePercent", "7"},
    {"line-rate-wrong", 'C', Change::kText,
     "ram:SpecifiedLineTradeSettlement>ram:RateApplicablePercent", "7"},
    {"date-format-wrong", 'C', Change::kAttribute, "ram:IssueDateTime>udt:DateTimeString",
     "format=999"},
    {"issue-date-month-13", 'C', Change::kText, "ram:IssueDateTime>udt:DateTimeString", "20241301"},
    {"due-date-30-february", 'C', Change::kText, "ram:DueDateDateTime>udt:DateTimeString",
     "20240230"},
    {"iban-wrong", 'C', Change::kText, "ram:PayeePartyCreditorFinancialAccount>ram:IBANID",
     "DE00 1234"},
    {"mail-wrong", 'C', Change::kText, "ram:SellerTradeParty>ram:URIID", "no-address"},
    {"phone-wrong", 'C', Change::kText, "ram:TelephoneUniversalCommunication>ram:CompleteNumber",
     "ab"},
    {"endpoint-scheme-unknown", 'C', Change::kAttribute, "ram:SellerTradeParty>ram:URIID",
     "schemeID=XXXX"},
    {"vat-id-scheme-wrong", 'C', Change::kAttribute,
     "ram:SellerTradeParty>ram:SpecifiedTaxRegistration>ram:ID", "schemeID=FC"},
    {"skonto-wrong", 'C', Change::kText, "ram:SpecifiedTradePaymentTerms>ram:Description",
     "#SKONTO#TAGE=7#PROZENT=2#"},
    // a duplicated single element, an empty element
    {"vat-breakdown-twice", 'C', Change::kDuplicate,
     "ram:ApplicableHeaderTradeSettlement>ram:ApplicableTradeTax"},
    {"line-twice", 'C', Change::kDuplicate, "ram:IncludedSupplyChainTradeLineItem"},
    {"payment-means-twice", 'C', Change::kDuplicate, "ram:SpecifiedTradeSettlementPaymentMeans"},
    {"buyer-reference-twice", 'C', Change::kDuplicate, "ram:BuyerReference"},
    {"number-twice", 'C', Change::kDuplicate, "rsm:ExchangedDocument>ram:ID"},
    {"empty-buyer-reference", 'C', Change::kEmpty, "ram:BuyerReference"},
    {"empty-number", 'C', Change::kEmpty, "rsm:ExchangedDocument>ram:ID"},
    {"empty-seller-name", 'C', Change::kEmpty, "ram:SellerTradeParty>ram:Name"},
    {"empty-city", 'C', Change::kEmpty, "ram:SellerTradeParty>ram:CityName"},
    {"empty-item-name", 'C', Change::kEmpty, "ram:SpecifiedTradeProduct>ram:Name"},
    {"empty-note", 'C', Change::kEmpty, "ram:IncludedNote>ram:Content"},
    // a wrong namespace, an unknown element (the schema's to refuse), other BT-24
    {"unknown-element", 'C', Change::kInsertInto, "ram:ApplicableHeaderTradeAgreement",
     "<ram:Unknown>1</ram:Unknown>"},
    {"wrong-namespace", 'C', Change::kReplace,
     "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100", "urn:example:other"},
    // XML Schema's attributes the official schema check accepts: judged by the rules as any copy.
    {"xsi-type-declared", 'C', Change::kReplace, "<ram:ID>",
     "<ram:ID xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"udt:IDType\">"},
    {"xsi-schema-location", 'C', Change::kReplace, "<rsm:CrossIndustryInvoice ",
     "<rsm:CrossIndustryInvoice xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
     "xsi:schemaLocation=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100 "
     "CII.xsd\" "},
    {"bt24-minimum", 'C', Change::kText, "ram:GuidelineSpecifiedDocumentContextParameter>ram:ID",
     "urn:factur-x.eu:1p0:minimum"},
    {"bt24-en16931", 'C', Change::kText, "ram:GuidelineSpecifiedDocumentContextParameter>ram:ID",
     "urn:cen.eu:en16931:2017"},
    {"bt24-extension", 'C', Change::kText, "ram:GuidelineSpecifiedDocumentContextParameter>ram:ID",
     "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0#conformant#urn:"
     "xeinkauf.de:kosit:extension:xrechnung_3.0"},
    {"bt24-old-xrechnung", 'C', Change::kText,
     "ram:GuidelineSpecifiedDocumentContextParameter>ram:ID",
     "urn:cen.eu:en16931:2017#compliant#urn:xoev-de:kosit:standard:xrechnung_2.3"},

    {"no-number", 'U', Change::kDrop, "cbc:ID"},
    {"no-issue-date", 'U', Change::kDrop, "cbc:IssueDate"},
    {"no-buyer-reference", 'U', Change::kDrop, "cbc:BuyerReference"},
    {"no-seller-name", 'U', Change::kDrop, "cac:AccountingSupplierParty>cbc:RegistrationName"},
    {"no-buyer-name", 'U', Change::kDrop, "cac:AccountingCustomerParty>cbc:RegistrationName"},
    {"no-seller-address", 'U', Change::kDrop, "cac:AccountingSupplierParty>cac:PostalAddress"},
    {"no-seller-city", 'U', Change::kDrop, "cac:AccountingSupplierParty>cbc:CityName"},
    {"no-seller-postcode", 'U', Change::kDrop, "cac:AccountingSupplierParty>cbc:PostalZone"},
    {"no-buyer-address", 'U', Change::kDrop, "cac:AccountingCustomerParty>cac:PostalAddress"},
    {"no-seller-contact", 'U', Change::kDrop, "cac:AccountingSupplierParty>cac:Contact"},
    {"no-seller-phone", 'U', Change::kDrop, "cac:AccountingSupplierParty>cbc:Telephone"},
    {"no-seller-mail", 'U', Change::kDrop, "cac:AccountingSupplierParty>cbc:ElectronicMail"},
    {"no-seller-endpoint", 'U', Change::kDrop, "cac:AccountingSupplierParty>cbc:EndpointID"},
    {"no-buyer-endpoint", 'U', Change::kDrop, "cac:AccountingCustomerParty>cbc:EndpointID"},
    {"no-seller-vat-id", 'U', Change::kDrop, "cac:AccountingSupplierParty>cac:PartyTaxScheme"},
    {"no-currency", 'U', Change::kDrop, "cbc:DocumentCurrencyCode"},
    {"no-tax-exclusive", 'U', Change::kDrop, "cac:LegalMonetaryTotal>cbc:TaxExclusiveAmount"},
    {"no-tax-inclusive", 'U', Change::kDrop, "cac:LegalMonetaryTotal>cbc:TaxInclusiveAmount"},
    {"no-payable", 'U', Change::kDrop, "cac:LegalMonetaryTotal>cbc:PayableAmount"},
    {"no-line-total", 'U', Change::kDrop, "cac:LegalMonetaryTotal>cbc:LineExtensionAmount"},
    {"no-tax-total", 'U', Change::kDrop, "cac:TaxTotal>cbc:TaxAmount"},
    {"no-vat-breakdown", 'U', Change::kDrop, "cac:TaxSubtotal"},
    {"no-vat-category", 'U', Change::kDrop, "cac:TaxSubtotal>cac:TaxCategory>cbc:ID"},
    {"no-vat-rate", 'U', Change::kDrop, "cac:TaxSubtotal>cbc:Percent"},
    {"no-line-vat", 'U', Change::kDrop, "cac:InvoiceLine>cac:ClassifiedTaxCategory"},
    {"no-quantity", 'U', Change::kDrop, "cac:InvoiceLine>cbc:InvoicedQuantity"},
    {"no-line-amount", 'U', Change::kDrop, "cac:InvoiceLine>cbc:LineExtensionAmount"},
    {"no-item-name", 'U', Change::kDrop, "cac:InvoiceLine>cac:Item>cbc:Name"},
    {"no-net-price", 'U', Change::kDrop, "cac:InvoiceLine>cac:Price"},
    {"no-payment-means-code", 'U', Change::kDrop, "cac:PaymentMeans>cbc:PaymentMeansCode"},
    {"no-iban", 'U', Change::kDrop, "cac:PayeeFinancialAccount>cbc:ID"},
    {"no-payment-terms", 'U', Change::kDrop, "cac:PaymentTerms"},
    {"no-due-date", 'U', Change::kDrop, "cbc:DueDate"},
    {"no-business-process", 'U', Change::kDrop, "cbc:ProfileID"},
    {"no-specification", 'U', Change::kDrop, "cbc:CustomizationID"},
    {"tax-exclusive-cent", 'U', Change::kCent, "cac:LegalMonetaryTotal>cbc:TaxExclusiveAmount"},
    {"tax-inclusive-cent", 'U', Change::kCent, "cac:LegalMonetaryTotal>cbc:TaxInclusiveAmount"},
    {"payable-cent", 'U', Change::kCent, "cac:LegalMonetaryTotal>cbc:PayableAmount"},
    {"line-total-cent", 'U', Change::kCent, "cac:LegalMonetaryTotal>cbc:LineExtensionAmount"},
    {"tax-total-cent", 'U', Change::kCent, "cac:TaxTotal>cbc:TaxAmount"},
    {"vat-amount-cent", 'U', Change::kCent, "cac:TaxSubtotal>cbc:TaxAmount"},
    {"vat-basis-cent", 'U', Change::kCent, "cac:TaxSubtotal>cbc:TaxableAmount"},
    {"line-amount-cent", 'U', Change::kCent, "cac:InvoiceLine>cbc:LineExtensionAmount"},
    {"net-price-cent", 'U', Change::kCent, "cac:Price>cbc:PriceAmount"},
    {"quantity-more", 'U', Change::kCent, "cac:InvoiceLine>cbc:InvoicedQuantity"},
    {"currency-unknown", 'U', Change::kText, "cbc:DocumentCurrencyCode", "XXX"},
    {"type-code-unknown", 'U', Change::kText, "cbc:InvoiceTypeCode", "999"},
    {"country-unknown", 'U', Change::kText, "cac:AccountingSupplierParty>cbc:IdentificationCode",
     "XX"},
    {"unit-unknown", 'U', Change::kAttribute, "cbc:InvoicedQuantity", "unitCode=ZZZZ"},
    {"payment-means-unknown", 'U', Change::kText, "cac:PaymentMeans>cbc:PaymentMeansCode", "99"},
    {"category-unknown", 'U', Change::kText, "cac:TaxSubtotal>cac:TaxCategory>cbc:ID", "Q"},
    {"category-exempt-without-reason", 'U', Change::kText, "cac:TaxSubtotal>cac:TaxCategory>cbc:ID",
     "E"},
    {"category-zero-rate-not-zero", 'U', Change::kText, "cac:TaxSubtotal>cac:TaxCategory>cbc:ID",
     "Z"},
    {"rate-wrong", 'U', Change::kText, "cac:TaxSubtotal>cbc:Percent", "7"},
    {"line-rate-wrong", 'U', Change::kText, "cac:ClassifiedTaxCategory>cbc:Percent", "7"},
    {"issue-date-month-13", 'U', Change::kText, "cbc:IssueDate", "2024-13-01"},
    {"due-date-30-february", 'U', Change::kText, "cbc:DueDate", "2024-02-30"},
    {"iban-wrong", 'U', Change::kText, "cac:PayeeFinancialAccount>cbc:ID", "DE00 1234"},
    {"mail-wrong", 'U', Change::kText, "cac:AccountingSupplierParty>cbc:EndpointID", "no-address"},
    {"phone-wrong", 'U', Change::kText, "cac:AccountingSupplierParty>cbc:Telephone", "ab"},
    {"endpoint-scheme-unknown", 'U', Change::kAttribute,
     "cac:AccountingSupplierParty>cbc:EndpointID", "schemeID=XXXX"},
    {"vat-scheme-wrong", 'U', Change::kText, "cac:PartyTaxScheme>cac:TaxScheme>cbc:ID", "FC"},
    {"skonto-wrong", 'U', Change::kText, "cac:PaymentTerms>cbc:Note", "#SKONTO#TAGE=7#PROZENT=2#"},
    {"vat-breakdown-twice", 'U', Change::kDuplicate, "cac:TaxSubtotal"},
    {"tax-total-twice", 'U', Change::kDuplicate, "cac:TaxTotal"},
    {"line-twice", 'U', Change::kDuplicate, "cac:InvoiceLine"},
    {"payment-means-twice", 'U', Change::kDuplicate, "cac:PaymentMeans"},
    {"buyer-reference-twice", 'U', Change::kDuplicate, "cbc:BuyerReference"},
    {"empty-buyer-reference", 'U', Change::kEmpty, "cbc:BuyerReference"},
    {"empty-number", 'U', Change::kEmpty, "cbc:ID"},
    {"empty-seller-name", 'U', Change::kEmpty, "cac:AccountingSupplierParty>cbc:RegistrationName"},
    {"empty-city", 'U', Change::kEmpty, "cac:AccountingSupplierParty>cbc:CityName"},
    {"empty-item-name", 'U', Change::kEmpty, "cac:InvoiceLine>cac:Item>cbc:Name"},
    {"empty-note", 'U', Change::kEmpty, "cbc:Note"},
    {"unknown-element", 'U', Change::kInsertInto, "cac:AccountingSupplierParty",
     "<cbc:Unknown>1</cbc:Unknown>"},
    {"wrong-namespace", 'U', Change::kReplace,
     "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2", "urn:example:other"},
    {"xsi-type-declared", 'U', Change::kReplace, "<cbc:ID>",
     "<cbc:ID xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"cbc:IDType\">"},
    {"bt24-minimum", 'U', Change::kText, "cbc:CustomizationID", "urn:factur-x.eu:1p0:minimum"},
    {"bt24-en16931", 'U', Change::kText, "cbc:CustomizationID", "urn:cen.eu:en16931:2017"},
    {"bt24-extension", 'U', Change::kText, "cbc:CustomizationID",
     "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0#conformant#urn:"
     "xeinkauf.de:kosit:extension:xrechnung_3.0"},
    {"bt24-cvd", 'U', Change::kText, "cbc:CustomizationID",
     "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0#compliant#urn:xeinkauf."
     "de:kosit:xrechnung:cvd_0.9"},
};

// The start of the element `<name` at or after `from` (not a longer name), or npos.
size_t FindStart(const std::string& xml, const std::string& name, size_t from) {
    for (size_t at = xml.find("<" + name, from); at != std::string::npos;
         at = xml.find("<" + name, at + 1)) {
        char next = xml[at + 1 + name.size()];
        if (next == '>' || next == ' ' || next == '/' || next == '\n' || next == '\t' ||
            next == '\r')
            return at;
    }
    return std::string::npos;
}

// [start, end) of the element `where` names; false when it is not there.
bool Locate(const std::string& xml, const std::string& where, size_t& start, size_t& end) {
    size_t from = 0;
    std::string name;
    std::istringstream path(where);
    start = std::string::npos;
    while (std::getline(path, name, '>')) {
        start = FindStart(xml, name, from);
        if (start == std::string::npos) return false;
        from = start + 1;
    }
    size_t open_end = xml.find('>', start);
    if (xml[open_end - 1] == '/') {
        end = open_end + 1;
        return true;
    }
    size_t close = xml.find("</" + name + ">", open_end);
    if (close == std::string::npos) return false;
    end = close + name.size() + 3;
    return true;
}

// The faulty copy, or "" when the fault does not apply to this instance.
std::string Apply(const std::string& xml, const Fault& fault) {
    if (fault.change == Change::kReplace) {
        size_t at = xml.find(fault.where);
        if (at == std::string::npos) return "";
        std::string out = xml;
        out.replace(at, std::string(fault.where).size(), fault.value);
        return out;
    }
    size_t start, end;
    if (!Locate(xml, fault.where, start, end)) return "";
    size_t content = xml.find('>', start) + 1;
    size_t close = xml.rfind("</", end);
    std::string out = xml;
    switch (fault.change) {
        case Change::kDrop: out.erase(start, end - start); break;
        case Change::kDuplicate: out.insert(end, xml.substr(start, end - start)); break;
        case Change::kEmpty:
        case Change::kText:
            if (close < content) return "";
            out.replace(content, close - content,
                        fault.change == Change::kEmpty ? "" : fault.value);
            break;
        case Change::kCent: {
            if (close < content) return "";
            auto value = Decimal::Parse(xml.substr(content, close - content));
            if (!value) return "";
            out.replace(content, close - content, (*value + *Decimal::Parse("0.01")).Text());
            break;
        }
        case Change::kAttribute: {
            std::string v = fault.value;
            std::string attr = v.substr(0, v.find('=')), val = v.substr(v.find('=') + 1);
            size_t open_end = xml.find('>', start);
            size_t at = xml.find(" " + attr + "=\"", start);
            if (at == std::string::npos || at > open_end) return "";
            size_t q1 = at + attr.size() + 3, q2 = xml.find('"', q1);
            out.replace(q1, q2 - q1, val);
            break;
        }
        case Change::kInsertInto: out.insert(content, fault.value); break;
        case Change::kReplace: break;
    }
    return out == xml ? "" : out;
}

// What Vexo writes is refused before binding when an official rule reports an error: the
// message names the rule; an instance without errors passes, warnings and all.
TEST(Rules, WrittenXmlIsRefusedByTheOfficialRules) {
    const fs::path standard = kShared / "testsuite" / "business-cases" / "standard";
    if (!fs::exists(standard)) GTEST_SKIP() << "no " << kShared;
    struct Case {
        const char* file;
        const char* fault;  // name in kFaults, "" for the instance as it is
        bool xrechnung;
        const char* expected;  // in the message; "" for no refusal
    } cases[] = {
        {"01.01a-INVOICE_uncefact.xml", "", true, ""},
        {"02.05a-INVOICE_ubl.xml", "", true, ""},  // a warning only
        {"01.01a-INVOICE_uncefact.xml", "grand-total-cent", true, "BR-CO-15"},
        {"01.01a-INVOICE_ubl.xml", "payable-cent", true, "BR-CO-16"},
        {"01.01a-INVOICE_uncefact.xml", "empty-buyer-reference", true, "BR-DE-15"},
        {"01.01a-INVOICE_uncefact.xml", "empty-buyer-reference", false, ""},
        {"01.01a-INVOICE_ubl.xml", "category-exempt-without-reason", false, "BR-E-10"},
    };
    for (const Case& c : cases) {
        std::string xml = ReadFile(standard / c.file);
        for (const Fault& f : kFaults)
            if (std::string(f.name) == c.fault &&
                (f.syntax == 'C') == (std::string(c.file).find("uncefact") != std::string::npos))
                xml = Apply(xml, f);
        ASSERT_FALSE(xml.empty()) << c.file << " " << c.fault;
        std::string refusal = RulesRefusal(xml, c.xrechnung);
        if (*c.expected == 0) {
            EXPECT_EQ(refusal, "") << c.file << " " << c.fault;
        } else {
            EXPECT_NE(refusal.find(c.expected), std::string::npos)
                << c.file << " " << c.fault << ": " << refusal;
            EXPECT_EQ(refusal.rfind("Die erzeugte E-Rechnung verletzt offizielle Regeln", 0), 0u)
                << refusal;
            // in German, not in the rule's official wording
            EXPECT_EQ(refusal.find("[BR-"), std::string::npos) << refusal;
        }
    }
    EXPECT_NE(RulesRefusal("<kaputt", true), "");
}

// Faulty copies of a few official instances, each with one fault, judged by the official
// validator (the XRechnung rules where BT-24 is XRechnung's, the EN 16931 rules alone otherwise)
// and natively: the same rule ids at the same severity, file by file.
TEST(Rules, FaultyCopiesAreJudgedAsTheOfficialValidatorJudgesThem) {
    const fs::path standard = kShared / "testsuite" / "business-cases" / "standard";
    if (!fs::exists(standard) || !fs::exists(kShared / "validate"))
        GTEST_SKIP() << "no " << kShared;
    const char* bases[] = {"01.01a-INVOICE", "01.05a-INVOICE", "01.15a-INVOICE"};
    const fs::path dir = fs::temp_directory_path() / Unique("rules-faults");
    fs::create_directories(dir);
    std::vector<fs::path> cii, ubl;
    for (const char* base : bases) {
        for (char syntax : {'C', 'U'}) {
            std::string original = ReadFile(
                standard / (std::string(base) + (syntax == 'C' ? "_uncefact.xml" : "_ubl.xml")));
            ASSERT_FALSE(original.empty()) << base;
            for (const Fault& fault : kFaults) {
                if (fault.syntax != syntax) continue;
                std::string faulty = Apply(original, fault);
                if (faulty.empty()) continue;
                fs::path file = dir / (std::string(base) + (syntax == 'C' ? "-cii-" : "-ubl-") +
                                       fault.name + ".xml");
                WriteFile(file, faulty);
                (syntax == 'C' ? cii : ubl).push_back(file);
            }
        }
    }
    std::set<std::string> refused = SchemaRefused(cii, ubl);
    // The schema's verdict first: the native check refuses exactly the copies xmllint refuses.
    std::string schema_differences;
    for (const auto* files : {&cii, &ubl})
        for (const fs::path& file : *files) {
            auto parsed = xml::Parse(ReadFile(file));
            const bool native = !parsed.document || !CheckSchema(*parsed.document).empty();
            if (native != (refused.count(file.string()) > 0))
                schema_differences += file.filename().string() +
                                      (native ? ": refused" : ": accepted") +
                                      " natively, not by xmllint\n";
        }
    EXPECT_EQ(schema_differences, "");
    std::vector<fs::path> xrechnung, en16931;
    for (const auto* files : {&cii, &ubl})
        for (const fs::path& file : *files) {
            if (refused.count(file.string())) continue;
            auto parsed = xml::Parse(ReadFile(file));
            bool xr = !parsed.document || IsXRechnung(SpecificationIdentifier(*parsed.document));
            (xr ? xrechnung : en16931).push_back(file);
        }
    Official official_xr = Validate(xrechnung, false), official_en = Validate(en16931, true);
    size_t compared_xr = 0, compared_en = 0;
    std::string differences = Differences(xrechnung, official_xr, true, &compared_xr) +
                              Differences(en16931, official_en, false, &compared_en);
    EXPECT_EQ(differences, "");
    // the faults the schema refuses are the schema check's to find
    std::string schema;
    for (const std::string& f : refused) schema += " " + fs::path(f).filename().string();
    std::cout << xrechnung.size() + en16931.size()
              << " faulty copies judged by both; left to the schema check:" << schema << "\n";
    if (differences.empty())
        fs::remove_all(dir);
    else
        std::cout << "the faulty copies are kept in " << dir << "\n";
}

TEST(Rules, TheOfficialSuiteIsJudgedAsTheOfficialValidatorJudgesIt) {
    std::vector<fs::path> files = SuiteFiles();
    if (files.empty() || !fs::exists(kShared / "validate")) GTEST_SKIP() << "no " << kShared;
    Official official = Validate(files, false);
    size_t compared = 0;
    EXPECT_EQ(Differences(files, official, true, &compared), "");
    EXPECT_EQ(compared, files.size());
}

#endif  // _WIN32

}  // namespace
}  // namespace vexo::einvoice
