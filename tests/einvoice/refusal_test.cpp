// Inputs the official rules would reject, or that are no complete invoice: each is refused with
// a problem naming the term, and no XML is written.
#include <gtest/gtest.h>

#include "einvoice.h"
#include "matrix.h"
#include "model.h"

namespace vexo::einvoice::testing {
namespace {

struct Refusal {
    const char* name;
    const char* patch;  // merged over BaseInvoice()
    const char* term;   // the term a problem names
    Profile profile = Profile::XRechnung;
    const char* value = nullptr;  // the value the problem shows, where one was found
};

const Refusal kRefusals[] = {
    {"NoBuyerReference", R"({"BT-10": null})", "BT-10"},
    {"NoSellerElectronicAddress", R"({"BG-4": {"BT-34": null}})", "BT-34"},
    {"NoBuyerElectronicAddress", R"({"BG-7": {"BT-49": null}})", "BT-49"},
    {"NoSellerContact", R"({"BG-4": {"BG-6": null}})", "BT-41"},
    {"NoSellerPhone", R"({"BG-4": {"BG-6": {"BT-42": null}}})", "BT-42"},
    {"NoSellerCity", R"({"BG-4": {"BG-5": {"BT-37": null}}})", "BT-37"},
    {"NoBuyerPostcode", R"({"BG-7": {"BG-8": {"BT-53": null}}})", "BT-53"},
    {"NoPaymentInstructions", R"({"BG-16": null})", "BT-81"},
    {"NoBuyerName", R"({"BG-7": {"BT-44": null}})", "BT-44", Profile::Zugferd},
    {"NoSellerName", R"({"BG-4": {"BT-27": null}})", "BT-27", Profile::Zugferd},
    {"NoSellerCountry", R"({"BG-4": {"BG-5": {"BT-40": null}}})", "BT-40", Profile::Zugferd},
    {"NoLines", R"({"BG-25": []})", "BG-25", Profile::Zugferd},
    {"LineWithoutName",
     R"({"BG-25": [{"BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": "19"}]})",
     "BT-153", Profile::Zugferd},
    {"LineWithoutPrice",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-151": "S", "BT-152": "19"}]})",
     "BT-146", Profile::Zugferd},
    {"LineWithoutCategory",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1"}]})", "BT-151",
     Profile::Zugferd},
    {"UnknownType", R"({"BT-3": "999"})", "BT-3", Profile::XRechnung, "999"},
    {"UnknownCurrency", R"({"BT-5": "EUX"})", "BT-5", Profile::XRechnung, "EUX"},
    {"UnknownCountry", R"({"BG-7": {"BG-8": {"BT-55": "XX"}}})", "BT-55", Profile::XRechnung, "XX"},
    {"UnknownUnit",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "Stück", "BT-146": "1", "BT-151": "S", "BT-152": "19"}]})",
     "BT-130", Profile::XRechnung, "Stück"},
    {"UnknownCategory",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "X", "BT-152": "19"}]})",
     "BT-151", Profile::XRechnung, "X"},
    {"UnknownPaymentMeans", R"({"BG-16": {"BT-81": "99"}})", "BT-81", Profile::XRechnung, "99"},
    {"UnknownAddressScheme", R"({"BG-4": {"BT-34-1": "XY"}})", "BT-34-1", Profile::XRechnung, "XY"},
    {"AddressNotMailWithoutScheme", R"({"BG-7": {"BT-49": "0204:991-12345"}})", "BT-49-1"},
    {"ExemptWithoutReason",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "E"}]})",
     "BT-120"},
    {"ReverseChargeWithoutBuyerVatId",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "AE"}]})",
     "BT-48"},
    {"IntraCommunityWithoutBuyerVatId",
     R"({"BG-13": {"BG-15": {"BT-77": "Paris", "BT-78": "75001", "BT-80": "FR"}}, "BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "K"}]})",
     "BT-48"},
    {"IntraCommunityWithoutDeliveryCountry",
     R"({"BG-7": {"BT-48": "FR12345678901"}, "BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "K"}]})",
     "BT-80"},
    {"IntraCommunityWithoutDate",
     R"({"BT-72": null, "BG-7": {"BT-48": "FR12345678901"}, "BG-13": {"BG-15": {"BT-77": "Paris", "BT-78": "75001", "BT-80": "FR"}}, "BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "K"}]})",
     "BT-72"},
    {"ExportWithoutSellerVatId",
     R"({"BG-4": {"BT-31": null, "BT-32": "12/345/67890", "BT-30": "HRB 1"}, "BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "G"}]})",
     "BT-31"},
    {"NotSubjectWithSellerVatId",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "O"}]})",
     "BT-31", Profile::XRechnung, "DE123456789"},
    {"NotSubjectBesideStandard",
     R"({"BG-4": {"BT-31": null, "BT-30": "VR 1"}, "BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "O"}, {"BT-153": "B", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": "19"}]})",
     "BT-151"},
    {"NotSubjectWithRate",
     R"({"BG-4": {"BT-31": null, "BT-30": "VR 1"}, "BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "O", "BT-152": "0"}]})",
     "BT-152"},
    {"StandardAtZero",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": "0"}]})",
     "BT-152", Profile::XRechnung, "0"},
    {"ZeroRatedAtSeven",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "Z", "BT-152": "7"}]})",
     "BT-152", Profile::XRechnung, "7"},
    {"ZeroRatedWithReason",
     R"({"BG-23": [{"BT-118": "Z", "BT-120": "frei"}], "BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "Z"}]})",
     "BT-120"},
    {"StandardWithoutRate",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "S"}]})",
     "BT-152"},
    {"SmallBusinessBilledStandard", R"({"Kleinunternehmer": true})", "BT-151", Profile::XRechnung,
     "S"},
    {"NoSellerTaxIdentity", R"({"BG-4": {"BT-31": null, "BT-30": "HRB 1"}})", "BT-32",
     Profile::Zugferd},
    {"SellerNotIdentifiable", R"({"BG-4": {"BT-31": null, "BT-32": "12/345/67890"}})", "BT-31",
     Profile::Zugferd},
    {"VatIdWithoutCountry", R"({"BG-4": {"BT-31": "123456789"}})", "BT-31", Profile::Zugferd,
     "123456789"},
    {"IbanCheckDigits", R"({"BG-16": {"BG-17": [{"BT-84": "DE03120300000000202051"}]}})", "BT-84",
     Profile::XRechnung, "DE03120300000000202051"},
    {"IbanTooShort", R"({"BG-16": {"BG-17": [{"BT-84": "DE02"}]}})", "BT-84", Profile::Zugferd,
     "DE02"},
    {"TransferWithoutAccount", R"({"BG-16": {"BG-17": null}})", "BT-84"},
    {"DirectDebitWithoutMandate",
     R"({"BG-16": {"BT-81": "59", "BG-17": null, "BG-19": {"BT-90": "DE98ZZZ09999999999", "BT-91": "DE02120300000000202051"}}})",
     "BT-89"},
    {"DirectDebitWrongIban",
     R"({"BG-16": {"BT-81": "59", "BG-17": null, "BG-19": {"BT-89": "M1", "BT-90": "DE98ZZZ09999999999", "BT-91": "DE02120300000000202052"}}})",
     "BT-91", Profile::XRechnung, "DE02120300000000202052"},
    {"DirectDebitBesideTransfer",
     R"({"BG-16": {"BT-81": "59", "BG-19": {"BT-89": "M1", "BT-90": "DE98ZZZ09999999999", "BT-91": "DE02120300000000202051"}}})",
     "BG-17"},
    {"CardNumberInFull",
     R"({"BG-16": {"BT-81": "48", "BG-17": null, "BG-18": {"BT-87": "4111111111111111"}}})",
     "BT-87", Profile::XRechnung, "4111111111111111"},
    {"IssueDateNoDate", R"({"BT-2": "2025-02-30"})", "BT-2", Profile::XRechnung, "2025-02-30"},
    {"DueDateGerman", R"({"BT-9": "31.03.2025"})", "BT-9", Profile::XRechnung, "31.03.2025"},
    {"PeriodBackwards", R"({"BG-14": {"BT-73": "2025-02-01", "BT-74": "2025-01-01"}})", "BT-74"},
    {"AmountThreeDecimals", R"({"BG-20": [{"BT-92": "1.005", "BT-97": "Rabatt"}]})", "BT-92",
     Profile::XRechnung, "1.005"},
    {"PaidThreeDecimals", R"({"BT-113": "0.001"})", "BT-113", Profile::XRechnung, "0.001"},
    {"NegativePrice",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "-1", "BT-151": "S", "BT-152": "19"}]})",
     "BT-146", Profile::XRechnung, "-1"},
    {"BaseQuantityZero",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-149": "0", "BT-151": "S", "BT-152": "19"}]})",
     "BT-149", Profile::XRechnung, "0"},
    {"BaseUnitOther",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-149": "10", "BT-150": "KGM", "BT-151": "S", "BT-152": "19"}]})",
     "BT-150", Profile::XRechnung, "KGM"},
    {"QuantityNotANumber",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "zwei", "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": "19"}]})",
     "BT-129", Profile::XRechnung, "zwei"},
    {"QuantityWithComma",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1,5", "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": "19"}]})",
     "BT-129", Profile::XRechnung, "1,5"},
    {"AllowanceWithoutReason", R"({"BG-20": [{"BT-92": "1.00"}]})", "BT-97"},
    {"AllowanceBaseWithoutPercent", R"({"BG-20": [{"BT-93": "100.00", "BT-97": "Rabatt"}]})",
     "BT-94"},
    {"AllowanceAmountNotBaseTimesPercent",
     R"({"BG-20": [{"BT-92": "3.00", "BT-93": "100.00", "BT-94": "2", "BT-97": "Rabatt"}]})",
     "BT-92", Profile::XRechnung, "3.00"},
    {"AllowanceCategoryAmbiguous",
     R"({"BG-20": [{"BT-92": "1.00", "BT-97": "Rabatt"}], "BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": "19"}, {"BT-153": "B", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": "7"}]})",
     "BT-95"},
    {"CorrectionWithoutPrecedingInvoice", R"({"BT-3": "384"})", "BT-25"},
    {"DeliveryAddressWithoutCountry", R"({"BG-15": {"BT-77": "Paris", "BT-78": "75001"}})",
     "BT-80"},
    {"CashDiscountLineMalformed", R"({"BT-20": "#SKONTO#TAGE=14#PROZENT=2#"})", "BT-20"},
    {"CashDiscountBaseMalformed",
     R"({"BT-20": "Zahlbar sofort.\n#SKONTO#TAGE=7#PROZENT=2.00#BASISBETRAG=10#"})", "BT-20"},
    {"ControlCharacterInName", "{\"BG-7\": {\"BT-44\": \"K\\u0007ufer\"}}", "BT-44"},
    {"NoncharacterInName", "{\"BG-7\": {\"BT-44\": \"K\\uFFFEufer\"}}", "BT-44"},
    {"EmptyName", R"({"BG-7": {"BT-44": "  "}})", "BT-44"},
    {"ExemptionForCategoryNotInvoiced", R"({"BG-23": [{"BT-118": "E", "BT-120": "frei"}]})",
     "BT-118", Profile::XRechnung, "E"},
    {"StatedTotalDiffers", R"({"BT-112": "238.01"})", "BT-112", Profile::XRechnung, "238.01"},
    {"StatedLineNetDiffers",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "2", "BT-130": "C62", "BT-146": "1.50", "BT-131": "3.01", "BT-151": "S", "BT-152": "19"}]})",
     "BT-131", Profile::XRechnung, "3.01"},
    {"StatedVatDiffers", R"({"BG-23": [{"BT-118": "S", "BT-119": "19", "BT-117": "38.01"}]})",
     "BT-117", Profile::XRechnung, "38.01"},
    {"SpecificationOfTheOtherProfile", R"({"BT-24": "urn:cen.eu:en16931:2017"})", "BT-24"},
    // The groups beyond the basic invoice.
    {"AttachmentOfAMimeTypeNotAllowed",
     R"({"BG-24": [{"BT-122": "A", "BT-125": "UEsDBA==", "BT-125-1": "application/zip", "BT-125-2": "a.zip"}]})",
     "BT-125-1", Profile::XRechnung, "application/zip"},
    {"AttachmentNotBase64",
     R"({"BG-24": [{"BT-122": "A", "BT-125": "kein Base64!", "BT-125-1": "application/pdf", "BT-125-2": "a.pdf"}]})",
     "BT-125"},
    {"AttachmentWithoutItsId", R"({"BG-24": [{"BT-124": "https://example.com/a.pdf"}]})", "BT-122"},
    {"PayeeWithoutName", R"({"BG-10": {"BT-60": "FA-1"}})", "BT-59"},
    {"TaxRepresentativeWithoutVatId",
     R"({"BG-11": {"BT-62": "Vertreter", "BG-12": {"BT-69": "DE"}}})", "BT-63"},
    {"TaxRepresentativeWithoutAddress",
     R"({"BG-11": {"BT-62": "Vertreter", "BT-63": "DE123456789"}})", "BT-69"},
    {"ItemAttributeWithoutValue",
     R"({"BG-25": [{"BT-153": "A", "BT-129": "1", "BT-130": "C62", "BT-146": "1", "BT-151": "S", "BT-152": "19", "BG-32": [{"BT-160": "Farbe"}]}]})",
     "BT-161"},
    {"ElectronicAddressSchemeUnknown", R"({"BG-4": {"BT-34-1": "XX"}})", "BT-34-1",
     Profile::XRechnung, "XX"},
    {"AccountingCurrencyUnknown", R"({"BT-6": "EURO"})", "BT-6", Profile::XRechnung, "EURO"},
    {"SeveralPrecedingInvoicesInCii", R"({"BG-3": [{"BT-25": "RE-1"}, {"BT-25": "RE-2"}]})",
     "BG-3"},
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithAProblemNamingTheTermAndNoXml) {
    const Refusal& r = GetParam();
    Prepared p = Prepare(BaseInvoice(r.patch), {}, r.profile, Syntax::Cii);
    ASSERT_FALSE(p.Ok());
    EXPECT_EQ(p.Xml("RE-1", "2025-03-01"), "");
    bool named = false;
    for (const Problem& problem : p.Problems())
        if (problem.term == r.term && (!r.value || problem.value == r.value)) named = true;
    EXPECT_TRUE(named) << "no problem names " << r.term
                       << (r.value ? std::string(" with ") + r.value : "") << ":\n"
                       << p.ProblemsText();
    EXPECT_EQ(p.ProblemsText().rfind("Die E-Rechnung kann nicht erstellt werden:\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Einvoice, Refused, ::testing::ValuesIn(kRefusals),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(EinvoiceRefusal, TheBaseOfTheTableIsAValidInvoiceInBothProfiles) {
    for (Profile profile : {Profile::XRechnung, Profile::Zugferd}) {
        Prepared p = Prepare(BaseInvoice(), {}, profile, Syntax::Cii);
        EXPECT_TRUE(p.Ok()) << p.ProblemsText();
    }
}

// The size limit counts the decoded bytes: one byte over it is refused, the limit itself taken.
TEST(EinvoiceRefusal, AnAttachmentOverTheLimitIsRefused) {
    auto with = [](size_t bytes) {
        std::string base64((bytes + 2) / 3 * 4, 'A');
        size_t pad = (3 - bytes % 3) % 3;
        base64.replace(base64.size() - pad, pad, std::string(pad, '='));
        return BaseInvoice(R"({"BG-24": [{"BT-122": "A", "BT-125": ")" + base64 +
                           R"(", "BT-125-1": "application/pdf", "BT-125-2": "a.pdf"}]})");
    };
    Prepared over = Prepare(with(kMaxAttachmentBytes + 1), {}, Profile::XRechnung, Syntax::Cii);
    ASSERT_FALSE(over.Ok());
    EXPECT_EQ(over.Problems().front().term, "BT-125") << over.ProblemsText();
    EXPECT_NE(over.ProblemsText().find("MB"), std::string::npos) << over.ProblemsText();
    Prepared at = Prepare(with(kMaxAttachmentBytes), {}, Profile::XRechnung, Syntax::Cii);
    EXPECT_TRUE(at.Ok()) << at.ProblemsText().substr(0, 500);
}

TEST(EinvoiceRefusal, ZugferdIsNotWrittenAsUbl) {
    Prepared p = Prepare(BaseInvoice(), {}, Profile::Zugferd, Syntax::Ubl);
    EXPECT_FALSE(p.Ok());
    EXPECT_EQ(p.Problems().front().value, "ubl");
}

TEST(EinvoiceRefusal, AMessageLineNamesTermGermanNameAndValue) {
    Prepared p = Prepare(BaseInvoice(R"({"BG-7": {"BT-44": null, "BG-8": {"BT-55": "XX"}}})"), {},
                         Profile::XRechnung, Syntax::Cii);
    std::string text = p.ProblemsText();
    EXPECT_NE(text.find("\nBT-44 Name des Erwerbers: fehlt"), std::string::npos) << text;
    EXPECT_NE(
        text.find(
            "\nBT-55 Ländercode des Erwerbers: ist kein Ländercode nach ISO 3166-1 (Wert: „XX“)"),
        std::string::npos)
        << text;
}

TEST(EinvoiceRefusal, XmlNeedsANumberAndADate) {
    Prepared p = Prepare(BaseInvoice(), {}, Profile::XRechnung, Syntax::Cii);
    ASSERT_TRUE(p.Ok());
    EXPECT_EQ(p.Xml("", "2025-03-01"), "");
    EXPECT_EQ(p.Xml("RE-1", "01.03.2025"), "");
    EXPECT_NE(p.Xml("RE-1", "2025-03-01"), "");
}

}  // namespace
}  // namespace vexo::einvoice::testing
