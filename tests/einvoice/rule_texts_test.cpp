// The rules in plain German: every rule of the generated tables has a German text (a new version
// of the rules cannot slip through in English), every written text belongs to a rule of the
// tables, and the syntax-binding rules' patterns name the element their official text names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rule_texts.h"
#include "rules_internal.h"

namespace vexo::einvoice {
namespace rule_tables {
#include "rule_tables.inc"
}  // namespace rule_tables
namespace {

using namespace rule_tables;

struct TableCheck {
    std::string rule, text;
};

std::vector<TableCheck> AllChecks() {
    std::vector<TableCheck> out;
    const auto add = [&](const RuleFileDefinition& file, size_t checks) {
        for (size_t i = 0; i < checks; ++i) out.push_back({file.checks[i].id, file.checks[i].text});
    };
    add(kEn16931Cii, kEn16931CiiSizes[4]);
    add(kEn16931Ubl, kEn16931UblSizes[4]);
    add(kXRechnungCii, kXRechnungCiiSizes[4]);
    add(kXRechnungUbl, kXRechnungUblSizes[4]);
    return out;
}

TEST(RuleTexts, EveryRuleOfTheTablesHasAGermanText) {
    const std::vector<TableCheck> checks = AllChecks();
    ASSERT_GT(checks.size(), 1000u);
    std::set<std::string> missing, english;
    for (const TableCheck& c : checks) {
        const std::string german = GermanRuleText(c.rule, c.text);
        if (german.empty()) missing.insert(c.rule + ": " + c.text);
        for (const char* word : {" should ", " shall ", " must ", " MUST ", "[", "\x1f"})
            if (german.find(word) != std::string::npos) english.insert(c.rule + ": " + german);
    }
    std::string list;
    for (const std::string& m : missing) list += m + "\n";
    EXPECT_EQ(list, "") << "rules without a German text (core/einvoice/rule_texts.cpp)";
    list.clear();
    for (const std::string& e : english) list += e + "\n";
    EXPECT_EQ(list, "") << "German texts with English or markup left in them";
}

TEST(RuleTexts, EveryWrittenTextBelongsToARuleOfTheTables) {
    std::set<std::string> rules;
    for (const TableCheck& c : AllChecks()) rules.insert(c.rule);
    std::set<std::string> seen;
    for (const WrittenRuleText* w = WrittenRuleTextsBegin(); w != WrittenRuleTextsEnd(); ++w) {
        const std::string rule(w->rule);
        EXPECT_TRUE(rules.count(rule)) << rule << " is no rule of the tables";
        EXPECT_TRUE(seen.insert(rule).second) << rule << " has two texts";
        EXPECT_EQ(w->text.back(), '.') << rule;
    }
}

TEST(RuleTexts, SyntaxBindingRulesNameTheElementTheirOfficialTextNames) {
    struct Case {
        const char* rule;
        const char* official;
        const char* german;  // "" when no pattern fits
    };
    const Case cases[] = {
        {"CII-SR-001", "[CII-SR-001] - SpecifiedTransactionID should not be present",
         "Element „SpecifiedTransactionID“ soll nicht vorhanden sein."},
        {"CII-SR-103", "[CII-SR-103] - InformationNoteshould not be present",
         "Element „InformationNote“ soll nicht vorhanden sein."},
        {"CII-DT-005", "[CII-DT-005] - schemeID should not be present",
         "Attribut „schemeID“ soll nicht vorhanden sein."},
        {"CII-SR-186", "[CII-SR-186] - @format should not be present",
         "Attribut „format“ soll nicht vorhanden sein."},
        {"CII-SR-464",
         "[CII-SR-464] - PayerSpecifiedDebtorFincancialInstitution shall not be used.",
         "Element „PayerSpecifiedDebtorFincancialInstitution“ darf nicht verwendet werden."},
        {"CII-SR-455",
         "[CII-SR-455] - DefinedTradeContact of SellerTradeParty shall exist maximum once",
         "Element „DefinedTradeContact“ darf in „SellerTradeParty“ höchstens einmal vorkommen."},
        {"CII-SR-459",
         "[CII-SR-459] - SellerTradeParty URIUniversalCommunication should exist maximum once",
         "Element „URIUniversalCommunication“ darf in „SellerTradeParty“ höchstens einmal "
         "vorkommen."},
        {"CII-SR-477",
         "[CII-SR-477] - LineTotalAmount shall occur at most once in "
         "SpecifiedTradeSettlementHeaderMonetarySummation.",
         "Element „LineTotalAmount“ darf in „SpecifiedTradeSettlementHeaderMonetarySummation“ "
         "höchstens einmal vorkommen."},
        {"CII-SR-009",
         "[CII-SR-009] - GuidelineSpecifiedDocumentContextParameter must exist exactly once",
         "Element „GuidelineSpecifiedDocumentContextParameter“ muss genau einmal vorhanden sein."},
        {"UBL-CR-141",
         "[UBL-CR-141]-A UBL invoice should not include the AccountingSupplierParty Party "
         "MarkCareIndicator",
         "Element „AccountingSupplierParty/Party/MarkCareIndicator“ soll nicht vorhanden sein."},
        {"UBL-CR-672",
         "[UBL-CR-672]-A UBL credit note should not include the CreditNoteTypeCode listID",
         "Attribut „listID“ an „CreditNoteTypeCode“ soll nicht vorhanden sein."},
        {"UBL-CR-650",
         "[UBL-CR-650]-A UBL invoice shall not include the Invoice ID scheme identifier",
         "Attribut „schemeID“ an „Invoice/ID“ darf nicht vorhanden sein."},
        {"UBL-SR-42",
         "[UBL-SR-42]-Party tax scheme shall occur maximum twice in accounting supplier party",
         "„Party tax scheme“ darf in „accounting supplier party“ höchstens zweimal vorkommen."},
        {"UBL-SR-25", "[UBL-SR-25]-Deliver to party name shall occur maximum once",
         "„Deliver to party name“ darf höchstens einmal vorkommen."},
        // A sentence of another shape needs a written text.
        {"UBL-SR-99", "[UBL-SR-99]-An address can only have one third line.", ""},
        {"BR-99", "[BR-99]-An Invoice shall have an Invoice number (BT-1).", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GermanRuleText(c.rule, c.official), c.german) << c.rule;
}

}  // namespace
}  // namespace vexo::einvoice
