#include "seller_entries.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using testing::TestPlatform;

SellerEntries With(SellerEntries e, std::map<std::string, std::string> values) {
    for (auto& [term, value] : values) e.values[term] = value;
    return e;
}

TEST(SellerEntries, SavedTermsProfileAndPdfSwitchAreReadBackAndOthersKept) {
    TestPlatform platform;
    // A term the dialog does not show, set by "vexo rechnungssteller", stays as it is.
    platform.WriteDataFile("vexo.ini",
                           "[Rechnungssteller]\r\nBT-85=Muster GmbH\r\n"
                           "BT-31=DE123456789\r\nKleinunternehmer=ja\r\n");
    SellerEntries loaded = LoadSellerEntries();
    EXPECT_FALSE(loaded.read_only);
    EXPECT_EQ(loaded.values.at("Kleinunternehmer"), "true");
    SellerEntries entered = With(loaded, {{"BT-27", "Muster Beratung GmbH"},
                                          {"BT-20", "#SKONTO#TAGE=14#PROZENT=2.00#"},
                                          {"BT-84", "DE02120300000000202051"},
                                          {"BT-81", "58"},
                                          {"BT-31", ""},
                                          {"Kleinunternehmer", ""}});
    entered.profile = einvoice::Profile::Zugferd;
    EXPECT_FALSE(loaded.hybrid_pdf);
    entered.hybrid_pdf = true;
    ASSERT_TRUE(SaveSellerEntries(loaded, entered)) << platform.messages.front();
    SellerEntries again = LoadSellerEntries();
    EXPECT_TRUE(again.hybrid_pdf);
    EXPECT_NE(platform.ReadDataFile("vexo.ini").find("[E-Rechnung]\r\nProfil=zugferd\r\nPDF=1"),
              std::string::npos)
        << platform.ReadDataFile("vexo.ini");
    EXPECT_EQ(again.values,
              (std::map<std::string, std::string>{{"BT-20", "#SKONTO#TAGE=14#PROZENT=2.00#"},
                                                  {"BT-27", "Muster Beratung GmbH"},
                                                  {"BT-81", "58"},
                                                  {"BT-84", "DE02120300000000202051"},
                                                  {"BT-85", "Muster GmbH"}}));
    EXPECT_EQ(again.profile, einvoice::Profile::Zugferd);
    EXPECT_TRUE(platform.messages.empty());
}

// Each refused value: one German message naming its term, and vexo.ini byte for byte as before.
TEST(SellerEntries, RefusalsWriteNothing) {
    const std::map<std::string, std::string> kBad[] = {
        {{"BT-84", "DE02120300000000202052"}, {"BT-81", "58"}},     // check digits wrong
        {{"BT-40", "XX"}},                                          // no country
        {{"BT-81", "99"}},                                          // no payment means
        {{"BT-20", "Zahlbar sofort.\n#SKONTO#TAGE=7#PROZENT=2#"}},  // no cash discount
    };
    for (const auto& bad : kBad) {
        TestPlatform platform;
        const std::string ini = "[Rechnungssteller]\r\nBT-27=Muster GmbH\r\n";
        platform.WriteDataFile("vexo.ini", ini);
        SellerEntries loaded = LoadSellerEntries();
        SellerEntries entered = With(loaded, bad);
        entered.profile = einvoice::Profile::Zugferd;
        EXPECT_FALSE(SaveSellerEntries(loaded, entered)) << bad.rbegin()->first;
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_NE(platform.messages[0].find(bad.rbegin()->first), std::string::npos)
            << platform.messages[0];
        EXPECT_NE(platform.messages[0].find("Es wurde nichts geändert."), std::string::npos);
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini);
    }
}

}  // namespace
}  // namespace vexo::forms
