// How FILE.json is read: groups may be left out up to the nearest array, arrays stand only where
// EN 16931 repeats a group, unknown keys and stated totals are checked, numbers are their text.
#include <gtest/gtest.h>

#include "decimal.h"
#include "einvoice.h"
#include "matrix.h"

namespace vexo::einvoice::testing {
namespace {

struct Reading {
    const char* name;
    const char* patch;   // merged over BaseInvoice()
    const char* term;    // nullptr: read fine; else the term a problem names
    const char* expect;  // read fine: a text the CII must hold; refused: part of the problem
};

const Reading kReadings[] = {
    // A group that does not repeat is an optional level.
    {"DeliveryDateAtTheTop", R"({"BT-72": "2025-02-27"})", nullptr, "format=\"102\">20250227<"},
    {"DeliveryDateInItsGroup", R"({"BT-72": null, "BG-13": {"BT-72": "2025-02-26"}})", nullptr,
     "format=\"102\">20250226<"},
    {"PriceOnTheLine",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "7.25", "BT-151": "S", "BT-152": "19"}]})",
     nullptr, "<ram:ChargeAmount>7.25</ram:ChargeAmount>"},
    {"PriceInItsGroup",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BG-29": {"BT-146": "7.5"}, "BG-30": {"BT-151": "S", "BT-152": "19"}, "BG-31": {"BT-153": "B"}}]})",
     "BT-153", "mehrfach"},
    {"SellerAddressInTheSeller",
     R"({"BG-4": {"BG-5": null, "BT-35": "Allee 3", "BT-37": "Bonn", "BT-38": "53111", "BT-40": "DE"}})",
     nullptr, "<ram:LineOne>Allee 3</ram:LineOne>"},
    {"PrecedingInvoiceAtTheTop", R"({"BT-3": "381", "BT-25": "RE-9", "BT-26": "2025-01-02"})",
     nullptr, "<ram:IssuerAssignedID>RE-9</ram:IssuerAssignedID>"},
    {"PaymentAccountAtTheTop",
     R"({"BG-16": {"BG-17": null}, "BG-17": [{"BT-84": "DE02120300000000202051"}]})", nullptr,
     "<ram:IBANID>DE02120300000000202051</ram:IBANID>"},
    // Not past an array, not into another group.
    {"LineTermAtTheTop", R"({"BT-146": "1.00"})", "BT-146", "BG-25 › BG-29"},
    {"BuyerTermInTheSeller", R"({"BG-4": {"BT-44": "Falsch"}})", "BT-44", "BG-7"},
    {"SellerNameInItsAddress", R"({"BG-4": {"BG-5": {"BT-27": "Falsch"}}})", "BT-27",
     "falscher Stelle"},
    // Arrays exactly where a group repeats.
    {"LinesAsAnObject", R"({"BG-25": {"BT-153": "A"}})", "BG-25", "Liste"},
    {"AddressAsAnArray", R"({"BG-7": {"BG-8": [{"BT-55": "DE"}]}})", "BG-8", "Objekt"},
    {"NotesAsAnObject", R"({"BG-1": {"BT-22": "Hallo"}})", "BG-1", "Liste"},
    {"ArrayOfTexts", R"({"BG-1": ["Hallo"]})", "BG-1", "Objekte"},
    {"UnknownKey", R"({"BT-999": "x"})", "BT-999", "kein bekannter Schlüssel"},
    {"UnknownKeyInALine",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": "19", "Rabatt": "5"}]})",
     "Rabatt", "kein bekannter Schlüssel"},
    {"InvoiceNumberGiven", R"({"BT-1": "RE-7"})", "BT-1", "Vexo vergibt"},
    {"TextAsNumberWhereTextBelongs", R"({"BG-7": {"BG-8": {"BT-53": 20095}}})", nullptr,
     "<ram:PostcodeCode>20095<"},
    {"ObjectWhereAValueBelongs", R"({"BT-10": {"x": 1}})", "BT-10", "Text oder eine Zahl"},
    {"FlagAsText", R"({"Kleinunternehmer": "ja"})", "Kleinunternehmer", "true oder false"},
    // Stated totals are reconciled, never trusted.
    {"StatedTotalsThatAgree",
     R"({"BT-106": "200.00", "BT-109": 200, "BT-110": "38", "BT-112": "238.00", "BT-115": "238.00", "BG-23": [{"BT-118": "S", "BT-116": "200.00", "BT-117": "38.00"}]})",
     nullptr, "<ram:GrandTotalAmount>238.00<"},
    {"StatedNetThatDiffers", R"({"BG-22": {"BT-109": "199.99"}})", "BT-109", "199.99"},
    // Numbers are their literal text: never a double.
    {"FloatLiteralKeptAsText",
     R"({"BG-25": [{"BT-153": "A", "BT-129": 1, "BT-130": "C62", "BT-146": 0.30000000000000004, "BT-151": "S", "BT-152": 19}]})",
     nullptr, "<ram:ChargeAmount>0.30000000000000004</ram:ChargeAmount>"},
    {"DecimalNumbersExact",
     R"({"BG-25": [{"BT-153": "A", "BT-129": 0.1, "BT-130": "C62", "BT-146": 3, "BT-151": "S", "BT-152": 19}]})",
     nullptr, "<ram:LineTotalAmount>0.30</ram:LineTotalAmount>"},
    {"ExponentWrittenOut",
     R"({"BG-25": [{"BT-153": "A", "BT-129": 1.5e2, "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": 19}]})",
     nullptr, "<ram:BilledQuantity unitCode=\"C62\">150</ram:BilledQuantity>"},
    {"CashDiscountLines",
     R"({"BT-20": "#SKONTO#TAGE=14#PROZENT=2.00#\n#SKONTO#TAGE=30#PROZENT=0.50#BASISBETRAG=-12.34#\nDanach netto."})",
     nullptr, "#SKONTO#TAGE=14#PROZENT=2.00#\n#SKONTO#TAGE=30#PROZENT=0.50#BASISBETRAG=-12.34#"},
    // Defaults.
    {"MailAddressSchemeIsEm", R"({})", nullptr,
     "<ram:URIID schemeID=\"EM\">rechnung@muster.de</ram:URIID>"},
    {"LinesNumbered", R"({})", nullptr, "<ram:LineID>1</ram:LineID>"},
    {"AllowanceTakesTheLinesCategory", R"({"BG-20": [{"BT-92": "5", "BT-97": "Rabatt"}]})", nullptr,
     "<ram:CategoryCode>S</ram:CategoryCode>\n          <ram:RateApplicablePercent>19<"},
};

class Read : public ::testing::TestWithParam<Reading> {};

TEST_P(Read, AsTheRulesSay) {
    const Reading& r = GetParam();
    Prepared p = Prepare(BaseInvoice(r.patch), {}, Profile::XRechnung, Syntax::Cii);
    if (!r.term) {
        ASSERT_TRUE(p.Ok()) << p.ProblemsText();
        std::string xml = p.Xml("RE-1", "2025-03-01");
        EXPECT_NE(xml.find(r.expect), std::string::npos) << xml;
        return;
    }
    ASSERT_FALSE(p.Ok());
    bool named = false;
    for (const Problem& problem : p.Problems())
        if (problem.term == r.term &&
            (problem.what + " " + problem.value).find(r.expect) != std::string::npos)
            named = true;
    EXPECT_TRUE(named) << p.ProblemsText();
}

INSTANTIATE_TEST_SUITE_P(Einvoice, Read, ::testing::ValuesIn(kReadings),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(EinvoiceReading, AStatedFigureThatDiffersNamesBothValues) {
    Prepared p = Prepare(BaseInvoice(R"({"BT-115": "200"})"), {}, Profile::XRechnung, Syntax::Cii);
    ASSERT_EQ(p.Problems().size(), 1u) << p.ProblemsText();
    EXPECT_EQ(p.Problems()[0].value, "200");
    EXPECT_NE(p.Problems()[0].what.find("238.00"), std::string::npos);
}

TEST(EinvoiceReading, InputThatIsNoJsonObjectIsOneProblem) {
    for (const char* text : {"", "[1]", "{\"BT-10\": ", "\"Rechnung\"", "{\"BT-10\": \"\xff\"}"}) {
        Prepared p = Prepare(text, {}, Profile::XRechnung, Syntax::Cii);
        ASSERT_EQ(p.Problems().size(), 1u) << text << "\n" << p.ProblemsText();
        EXPECT_EQ(p.Problems()[0].term, "FILE.json");
    }
    // Beyond what a double holds: no JSON number Vexo could take.
    EXPECT_EQ(Prepare("{\"BT-113\": 1e999999}", {}, Profile::XRechnung, Syntax::Cii)
                  .Problems()
                  .at(0)
                  .term,
              "FILE.json");
    std::string deep(100000, '[');
    EXPECT_FALSE(Prepare("{\"BG-1\": " + deep, {}, Profile::XRechnung, Syntax::Cii).Ok());
}

TEST(EinvoiceReading, AByteOrderMarkIsNoProblem) {
    // Windows editors save UTF-8 with one.
    Prepared p = Prepare("\xEF\xBB\xBF" + BaseInvoice(), {}, Profile::XRechnung, Syntax::Cii);
    EXPECT_TRUE(p.Ok()) << p.ProblemsText();
}

TEST(EinvoiceReading, TheSellerSettingsStandUnderTheInput) {
    TermValues seller = {{"BT-27", "Aus den Einstellungen GmbH"},
                         {"BT-33", "Geschäftsführer: E. Muster"},
                         {"BT-20", "Zahlbar sofort ohne Abzug."},
                         {"BT-81", "30"},
                         {"BT-84", "DE02120300000000202051"}};
    std::string without_name =
        BaseInvoice(R"({"BT-20": null, "BG-4": {"BT-27": null}, "BG-16": null})");
    Prepared p = Prepare(without_name, seller, Profile::XRechnung, Syntax::Cii);
    ASSERT_TRUE(p.Ok()) << p.ProblemsText();
    std::string xml = p.Xml("RE-1", "2025-03-01");
    EXPECT_NE(xml.find("<ram:Name>Aus den Einstellungen GmbH</ram:Name>"), std::string::npos);
    EXPECT_NE(xml.find("<ram:TypeCode>30</ram:TypeCode>"), std::string::npos);
    EXPECT_NE(xml.find("Zahlbar sofort ohne Abzug."), std::string::npos);

    // The input's own values win; its own payment instructions replace the seller's whole.
    Prepared own = Prepare(
        BaseInvoice(
            R"({"BG-16": {"BT-81": "59", "BG-17": null, "BG-19": {"BT-89": "M1", "BT-90": "DE98ZZZ09999999999", "BT-91": "DE02120300000000202051"}}})"),
        seller, Profile::XRechnung, Syntax::Cii);
    ASSERT_TRUE(own.Ok()) << own.ProblemsText();
    std::string own_xml = own.Xml("RE-1", "2025-03-01");
    EXPECT_NE(own_xml.find("<ram:Name>Muster Beratung GmbH</ram:Name>"), std::string::npos);
    EXPECT_EQ(own_xml.find("PayeePartyCreditorFinancialAccount"), std::string::npos);
    EXPECT_NE(own_xml.find("<ram:Description>Geschäftsführer: E. Muster</ram:Description>"),
              std::string::npos);
    EXPECT_NE(own_xml.find("Zahlbar innerhalb von 14 Tagen ohne Abzug."), std::string::npos);
    EXPECT_EQ(own_xml.find("Zahlbar sofort"), std::string::npos);
}

TEST(EinvoiceReading, SellerSettingsAreCheckedLikeTheInvoice) {
    EXPECT_TRUE(CheckSellerTerms({{"BT-27", "Muster GmbH"},
                                  {"BT-40", "DE"},
                                  {"Kleinunternehmer", "ja"},
                                  {"BT-20", "#SKONTO#TAGE=14#PROZENT=2.00#"}})
                    .empty());
    struct Bad {
        TermValues seller;
        const char* term;
    } bad[] = {
        {{{"BT-40", "Deutschland"}}, "BT-40"},
        {{{"BT-44", "Käufer"}}, "BT-44"},
        {{{"BT-1", "7"}}, "BT-1"},
        {{{"Kleinunternehmer", "vielleicht"}}, "Kleinunternehmer"},
        {{{"BT-43", ""}}, "BT-43"},
        {{{"Farbe", "blau"}}, "Farbe"},
        {{{"BT-27", "M\xfcller GmbH"}}, "BT-27"},  // 1252, not UTF-8
        {{{"BT-81", "58"}, {"BT-84", "DE02120300000000202052"}}, "BT-84"},
        {{{"BT-20", "#SKONTO#TAGE=14#PROZENT=2#"}}, "BT-20"},  // two decimals wanted
    };
    for (const Bad& b : bad) {
        auto problems = CheckSellerTerms(b.seller);
        ASSERT_FALSE(problems.empty()) << b.term;
        EXPECT_EQ(problems[0].term, b.term);
    }
}

TEST(EinvoiceReading, EverySellerTermIsAcceptedAsASetting) {
    auto terms = SellerTerms();
    ASSERT_FALSE(terms.empty());
    EXPECT_EQ(terms.at(0), (std::pair<std::string, std::string>{"BT-20", "Zahlungsbedingungen"}));
    EXPECT_EQ(terms.at(1), (std::pair<std::string, std::string>{
                               "Kleinunternehmer", "Kleinunternehmer nach § 19 UStG"}));
    bool iban = false;
    for (const auto& [id, name] : terms) {
        EXPECT_FALSE(name.empty()) << id;
        EXPECT_TRUE(id.rfind("BG-", 0) != 0) << id;
        // Whatever its value, none is refused as not belonging to the seller.
        for (const Problem& p : CheckSellerTerms({{id, "x"}}))
            EXPECT_EQ(p.what.find("gehört nicht"), std::string::npos) << id;
        iban = iban || id == "BT-84";
    }
    EXPECT_TRUE(iban);
    EXPECT_FALSE(CheckSellerTerms({{"BT-44", "x"}}).empty());
}

TEST(EinvoiceDecimal, ArithmeticIsExactAndRoundsHalfAwayFromZero) {
    auto d = [](const char* t) { return *Decimal::Parse(t); };
    struct Row {
        const char* a;
        const char* b;
        const char* sum;
        const char* product;
        const char* quotient;  // a / b to 2 decimals
    } rows[] = {
        {"0.1", "0.2", "0.3", "0.02", "0.50"},
        {"1.005", "1", "2.005", "1.005", "1.01"},
        {"-1.005", "1", "-0.005", "-1.005", "-1.01"},
        {"2", "3", "5", "6", "0.67"},
        {"1", "8", "9", "8", "0.13"},
        {"-1", "8", "7", "-8", "-0.13"},
        {"123456789012345.678901", "1000000", "123456790012345.678901", "123456789012345678901",
         "123456789.01"},
        {"0", "-7", "-7", "0", "0.00"},
        // beside and beyond 18 digits, where sums and products leave machine integers
        {"999999999999999999", "1", "1000000000000000000", "999999999999999999",
         "999999999999999999.00"},
        {"-99999999999999999.9", "0.1", "-99999999999999999.8", "-9999999999999999.99",
         "-999999999999999999.00"},
        {"12345678901234567890.5", "-0.5", "12345678901234567890", "-6172839450617283945.25",
         "-24691357802469135781.00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + " " + r.b);
        EXPECT_EQ((d(r.a) + d(r.b)).Text(), r.sum);
        EXPECT_EQ((d(r.a) * d(r.b)).Text(), r.product);
        EXPECT_EQ(d(r.a).Divide(d(r.b), 2).Fixed(2), r.quotient);
    }
    EXPECT_EQ(d("0.125").Fixed(2), "0.13");
    EXPECT_EQ(d("-0.125").Fixed(2), "-0.13");
    EXPECT_EQ(d("0.124999").Fixed(2), "0.12");
    EXPECT_EQ(d("-0.001").Fixed(2), "0.00");
    EXPECT_EQ(d("9.995").Fixed(2), "10.00");
    EXPECT_EQ(d("19.00"), d("19"));
    EXPECT_EQ(d("1.50").Decimals(), 1);
    EXPECT_EQ(Decimal::Parse("2.5E-1", true)->Text(), "0.25");
    for (const char* bad : {"", "-", ".5", "5.", "1,5", "+1", " 1", "1e2", "0x10", "1..2"})
        EXPECT_FALSE(Decimal::Parse(bad)) << bad;
}

// Fractions against zero and each other: zero's digits stretched to the other's scale must not
// count as a longer number.
TEST(EinvoiceDecimal, ComparesFractionsBelowOne) {
    auto d = [](const char* t) { return *Decimal::Parse(t); };
    const struct {
        const char* a;
        const char* b;
        int order;  // of a against b
    } rows[] = {
        {"0.75", "0", 1},
        {"0", "0.75", -1},
        {"0.001", "0", 1},
        {"-0.5", "0", -1},
        {"0.10", "0.1", 0},
        {"0.09", "0.1", -1},
        {"1", "0.999", 1},
        {"-0.75", "-0.5", -1},
        {"0", "-0.001", 1},
        {"100", "99.99", 1},
        {"999999999999999999", "1000000000000000000", -1},
        {"-0.000000000000000001", "-0.000000000000000002", 1},
        {"123456789012345678.9", "123456789012345678.89", 1},
    };
    for (const auto& r : rows) EXPECT_EQ(d(r.a).Compare(d(r.b)), r.order) << r.a << " " << r.b;
}

}  // namespace
}  // namespace vexo::einvoice::testing
