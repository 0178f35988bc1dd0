// The profile table: every row found by its word and by each BT-24 it carries, the official
// suite's identifiers found as the profiles their files are, and the columns the checker and
// the hybrid read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "einvoice.h"
#include "matrix.h"
#include "profiles.h"

namespace vexo::einvoice {
namespace {

TEST(EinvoiceProfiles, EveryRowIsFoundByItsWordAndEveryBt24ItCarries) {
    std::set<std::string> words, specifications;
    for (const ProfileInfo& p : Profiles()) {
        EXPECT_EQ(&Info(p.profile), &p);
        EXPECT_TRUE(words.insert(std::string(p.word)).second) << "two rows share " << p.word;
        EXPECT_TRUE(specifications.insert(std::string(p.specification)).second) << p.specification;
        ASSERT_NE(ProfileOfWord(p.word), nullptr) << p.word;
        EXPECT_EQ(ProfileOfWord(p.word)->profile, p.profile);
        ASSERT_NE(ProfileOfSpecification(p.specification), nullptr) << p.specification;
        EXPECT_EQ(ProfileOfSpecification(p.specification)->profile, p.profile);
        std::istringstream also{std::string(p.also_read)};
        for (std::string old; also >> old;) {
            EXPECT_TRUE(specifications.insert(old).second) << old;
            ASSERT_NE(ProfileOfSpecification(old), nullptr) << old;
            EXPECT_EQ(ProfileOfSpecification(old)->profile, p.profile) << old;
        }
        EXPECT_TRUE(p.cii || p.ubl) << p.word;
        EXPECT_FALSE(p.label.empty()) << p.word;
    }
}

TEST(EinvoiceProfiles, NearMissesAreNoProfile) {
    for (std::string_view word : {"", "XRechnung", "xrechnung ", "zug", "cii"})
        EXPECT_EQ(ProfileOfWord(word), nullptr) << word;
    for (std::string_view bt24 :
         {"", "urn:cen.eu:en16931:2017#compliant", "urn:cen.eu:en16931:2017 ",
          "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_2.3",
          "urn:factur-x.eu:1p0:minimum urn:zugferd.de:2p0:minimum"})
        EXPECT_EQ(ProfileOfSpecification(bt24), nullptr) << bt24;
}

// What a reader of the official suite meets: each file's BT-24 is a profile of the table that
// holds XRechnung's rules; the extension and the CVD files are profiles of their own.
TEST(EinvoiceProfiles, TheOfficialSuitesIdentifiersAreItsProfiles) {
    const std::filesystem::path suite = VEXO_EINVOICE_SHARED "/testsuite";
    if (!std::filesystem::exists(suite)) GTEST_SKIP() << "no " << suite;
    const std::regex bt24(
        "<(?:cbc:CustomizationID|ram:GuidelineSpecifiedDocumentContextParameter>\\s*<ram:ID)>"
        "\\s*([^<\\s]+)");
    std::set<Profile> seen;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string xml = text.str();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(xml, m, bt24)) << entry.path();
        const ProfileInfo* p = ProfileOfSpecification(m[1].str());
        ASSERT_NE(p, nullptr) << entry.path() << ": " << m[1];
        EXPECT_TRUE(p->german_rules && p->einvoice_ustg) << entry.path();
        std::string folder = entry.path().parent_path().filename().string();
        Profile expected = folder == "extension" ? Profile::XRechnungExtension
                           : folder == "cvd"     ? Profile::XRechnungCvd
                                                 : Profile::XRechnung;
        EXPECT_EQ(p->profile, expected) << entry.path();
        seen.insert(p->profile);
    }
    EXPECT_EQ(seen.size(), 3u);
}

struct TypeCase {
    Profile profile;
    const char* code;
    bool allowed;
};
class DocumentTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(DocumentTypes, AreTheProfilesOwn) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(AllowsDocumentType(Info(c.profile), c.code), c.allowed)
        << Info(c.profile).word << " " << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    Einvoice, DocumentTypes,
    ::testing::Values(
        TypeCase{Profile::XRechnung, "389", true}, TypeCase{Profile::XRechnung, "877", true},
        TypeCase{Profile::XRechnung, "326", true},
        TypeCase{Profile::XRechnung, "71", false},  // EN 16931's, not BR-DE-17's
        TypeCase{Profile::XRechnung, "38", false},  // a piece of 380
        TypeCase{Profile::XRechnung, "80 381", false}, TypeCase{Profile::XRechnung, "", false},
        TypeCase{Profile::XRechnungExtension, "877", true}, TypeCase{Profile::Zugferd, "71", true},
        TypeCase{Profile::Zugferd, "935", true}, TypeCase{Profile::Zugferd, "261", true},
        TypeCase{Profile::Zugferd, "999", false}, TypeCase{Profile::Zugferd, "3", false}));

TEST(EinvoiceProfiles, TheTermsAProfileNeedsFollowItsRules) {
    EXPECT_TRUE(Needs(Info(Profile::XRechnung), Need::XRechnung));
    EXPECT_TRUE(Needs(Info(Profile::XRechnungCvd), Need::XRechnung));
    EXPECT_TRUE(Needs(Info(Profile::Zugferd), Need::Both));
    EXPECT_FALSE(Needs(Info(Profile::Zugferd), Need::XRechnung));
    EXPECT_FALSE(Needs(Info(Profile::PeppolBis), Need::XRechnung));
    // Below EN 16931 not even its required terms hold; neither is an e-invoice by § 14 UStG.
    for (Profile below : {Profile::ZugferdMinimum, Profile::ZugferdBasicWl}) {
        EXPECT_FALSE(Needs(Info(below), Need::Both));
        EXPECT_FALSE(Info(below).einvoice_ustg);
    }
    for (const ProfileInfo& p : Profiles()) EXPECT_FALSE(Needs(p, Need::Optional));
    // The checker asks the table: BT-10 (buyer reference) is XRechnung's.
    std::string no_reference = testing::BaseInvoice(R"({"BT-10": null})");
    EXPECT_FALSE(Prepare(no_reference, {}, Profile::XRechnung, Syntax::Ubl).Ok());
    EXPECT_TRUE(Prepare(no_reference, {}, Profile::Zugferd, Syntax::Cii).Ok());
}

TEST(EinvoiceProfiles, OnlyWrittenProfilesInTheirSyntaxesAreWritten) {
    for (const ProfileInfo& p : Profiles())
        for (Syntax syntax : {Syntax::Cii, Syntax::Ubl}) {
            Prepared prepared = Prepare(testing::BaseInvoice(), {}, p.profile, syntax);
            EXPECT_EQ(prepared.Ok(), p.written && Allows(p, syntax))
                << p.word << (syntax == Syntax::Cii ? " cii\n" : " ubl\n")
                << prepared.ProblemsText();
            if (!prepared.Ok()) continue;
            std::string xml = prepared.Xml("RE-1", "2025-03-01");
            EXPECT_NE(xml.find(">" + std::string(p.specification) + "<"), std::string::npos)
                << p.word;
        }
}

TEST(EinvoiceProfiles, AHybridCarriesEveryWrittenCiiProfile) {
    for (const ProfileInfo& p : Profiles()) {
        if (!p.written || !p.cii) continue;
        EXPECT_TRUE(p.attachment_name == "factur-x.xml" || p.attachment_name == "xrechnung.xml")
            << p.word;
        EXPECT_EQ(p.conformance_level == "XRECHNUNG", p.german_rules) << p.word;
    }
}

}  // namespace
}  // namespace vexo::einvoice
