// § 14 Abs. 4 Nr. 6 UStG: every invoice names its time of supply — a delivery date, an
// invoicing period or a period on every line — or the seller's settings say it is the invoice
// date, which is then written as the delivery date.
#include <gtest/gtest.h>

#include "einvoice.h"
#include "matrix.h"

namespace vexo::einvoice::testing {
namespace {

struct Supply {
    const char* name;
    const char* patch;          // over BaseInvoice(), whose BT-72 is 2025-02-28
    TermValues seller;          // the seller settings
    const char* delivery_date;  // BT-72 written (CII form); nullptr: none
    bool period = false;        // an invoicing period or line periods stand instead
};

void PrintTo(const Supply& s, std::ostream* os) {
    *os << s.name;
}

// Two lines; the first with its period, the second with what the case appends.
#define VEXO_TWO_LINES(second)                                                                       \
    R"({"BT-72": null, "BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "10", )"  \
    R"("BT-151": "S", "BT-152": "19", "BG-26": {"BT-134": "2025-02-01", "BT-135": "2025-02-28"}}, )" \
    R"({"BT-153": "B", "BT-129": "1", "BT-130": "C62", "BT-146": "10", "BT-151": "S", )"             \
    R"("BT-152": "19")" second "}]}"

const Supply kSupplies[] = {
    {"DeliveryDate", "{}", {}, "20250228"},
    {"DeliveryDateKeptBesideTheSetting",
     "{}",
     {{"LieferdatumIstRechnungsdatum", "ja"}},
     "20250228"},
    {"None", R"({"BT-72": null})", {}, nullptr},
    {"InvoicingPeriod",
     R"({"BT-72": null, "BG-14": {"BT-73": "2025-02-01", "BT-74": "2025-02-28"}})",
     {},
     nullptr,
     true},
    {"PeriodOnEveryLine",
     VEXO_TWO_LINES(R"(, "BG-26": {"BT-134": "2025-02-01"})"),
     {},
     nullptr,
     true},
    {"PeriodOnOneLineOfTwo", VEXO_TWO_LINES(""), {}, nullptr},
    {"SettingOfTheSeller",
     R"({"BT-72": null})",
     {{"LieferdatumIstRechnungsdatum", "ja"}},
     "20250301"},
    {"FlagOfTheInput", R"({"BT-72": null, "LieferdatumIstRechnungsdatum": true})", {}, "20250301"},
    {"SettingSaysNo", R"({"BT-72": null})", {{"LieferdatumIstRechnungsdatum", "nein"}}, nullptr},
};

#undef VEXO_TWO_LINES

class TimeOfSupply : public ::testing::TestWithParam<Supply> {};

TEST_P(TimeOfSupply, IsNamedOrTheInvoiceIsRefused) {
    const Supply& s = GetParam();
    std::string input = BaseInvoice(s.patch);
    for (Syntax syntax : {Syntax::Cii, Syntax::Ubl}) {
        Prepared p = Prepare(input, s.seller, Profile::XRechnung, syntax);
        std::string xml = p.Xml("RE-1", "2025-03-01");
        if (!s.delivery_date && !s.period) {
            ASSERT_FALSE(p.Ok());
            EXPECT_EQ(xml, "");
            std::string text = p.ProblemsText();
            for (const char* way : {"BT-72", "BG-14", "BG-26", "§ 14 Abs. 4 Nr. 6 UStG"})
                EXPECT_NE(text.find(way), std::string::npos) << way << " not in:\n" << text;
            continue;
        }
        ASSERT_TRUE(p.Ok()) << p.ProblemsText();
        if (s.period) {
            EXPECT_EQ(xml.find("ActualDelivery"), std::string::npos) << xml;
            continue;
        }
        std::string date = s.delivery_date;
        std::string written =
            syntax == Syntax::Cii
                ? "<udt:DateTimeString format=\"102\">" + date + "</udt:DateTimeString>"
                : "<cbc:ActualDeliveryDate>" + date.substr(0, 4) + "-" + date.substr(4, 2) + "-" +
                      date.substr(6) + "</cbc:ActualDeliveryDate>";
        size_t event =
            xml.find(syntax == Syntax::Cii ? "ActualDeliverySupplyChainEvent" : "<cac:Delivery>");
        ASSERT_NE(event, std::string::npos) << xml;
        EXPECT_NE(xml.find(written, event), std::string::npos) << written << " not in\n" << xml;
        // What is archived reads again as the same invoice.
        Prepared again = Prepare(p.CanonicalJson(), {}, Profile::XRechnung, syntax);
        EXPECT_EQ(again.Xml("RE-1", "2025-03-01"), xml);
    }
}

INSTANTIATE_TEST_SUITE_P(Einvoice, TimeOfSupply, ::testing::ValuesIn(kSupplies),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace vexo::einvoice::testing
