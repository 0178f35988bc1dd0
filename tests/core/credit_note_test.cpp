// The credit note takes profile and syntax from the archived XML itself: the root element names
// the syntax, BT-24 the profile; whatever else stands in the file (a comment, another profile's
// name in a note) does not count, and what Vexo does not write is refused.
#include "credit_note.h"

#include <gtest/gtest.h>

#include "error.h"
#include "support/one_line_invoice.h"

namespace vexo {
namespace {

namespace ei = einvoice;

// Builds archived XML from the shared one-line invoice. It inserts BT-3 right after the opening
// brace at index 1 and, for type 381, also inserts BT-25. It then prepares with the given profile
// and syntax, and renders it as number 0002.
std::string XmlOf(ei::Profile profile, ei::Syntax syntax, const char* type = "380") {
    std::string json = testing::kOneLineInvoice;
    json.insert(1, std::string("\"BT-3\": \"") + type + "\",");
    if (std::string(type) == "381") json.insert(1, "\"BT-25\": \"0001\",");
    ei::Prepared prepared = ei::Prepare(json, {}, profile, syntax);
    EXPECT_TRUE(prepared.Ok()) << prepared.ProblemsText();
    return prepared.Xml("0002", "2027-03-01");
}

TEST(CreditNoteFormat, IsReadFromTheRootElementAndBt24) {
    using P = ei::Profile;
    using S = ei::Syntax;
    const std::string xr_cii = XmlOf(P::XRechnung, S::Cii);
    // The comment goes just before the root element, so only a text search would find "xrechnung"
    // there.
    std::string tagged = xr_cii;  // "xrechnung" in a comment and a note decides nothing
    tagged.insert(tagged.find("<rsm:"), "<!-- xrechnung -->");
    std::string zugferd = XmlOf(P::Zugferd, S::Cii);
    // A ZUGFeRD file carrying the XRechnung identifier in a comment must still be read as ZUGFeRD.
    zugferd.insert(zugferd.find("<rsm:"), "<!-- urn:xeinkauf.de:kosit:xrechnung_3.0 -->");
    struct Case {
        const char* what;
        std::string xml;
        P profile;
        S syntax;
    } cases[] = {
        {"XRechnung CII", xr_cii, P::XRechnung, S::Cii},
        {"XRechnung CII, xrechnung in a comment", tagged, P::XRechnung, S::Cii},
        {"XRechnung UBL invoice", XmlOf(P::XRechnung, S::Ubl), P::XRechnung, S::Ubl},
        {"XRechnung UBL credit note", XmlOf(P::XRechnung, S::Ubl, "381"), P::XRechnung, S::Ubl},
        {"ZUGFeRD, the XRechnung identifier in a comment", zugferd, P::Zugferd, S::Cii},
    };
    for (const Case& c : cases) {
        EInvoiceFormat format = FormatOfEInvoice(c.xml);
        EXPECT_EQ(format.profile, c.profile) << c.what;
        EXPECT_EQ(format.syntax, c.syntax) << c.what;
    }
}

TEST(CreditNoteFormat, WhatVexoDoesNotWriteIsRefused) {
    std::string peppol = XmlOf(ei::Profile::XRechnung, ei::Syntax::Ubl);
    const std::string xr = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
    // Swapping the XRechnung BT-24 identifier for the Peppol one leaves a valid UBL invoice whose
    // specification is refused by name.
    peppol.replace(peppol.find(xr), xr.size(),
                   "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0");
    std::string no_namespace = XmlOf(ei::Profile::XRechnung, ei::Syntax::Cii);
    // Renaming the declaration leaves the rsm prefix unbound, so parsing fails as unreadable XML.
    no_namespace.replace(no_namespace.find("xmlns:rsm="), 10, "xmlns:rsx=");
    struct Case {
        const char* what;
        std::string xml;
        // Each refusal's message must contain this fragment. A DOCTYPE is refused even though its
        // entity would expand to "xrechnung".
        const char* says;
    } cases[] = {
        {"not XML", "{\"BT-1\": \"0002\"}", "kein lesbares XML"},
        {"a DOCTYPE", "<!DOCTYPE x [<!ENTITY e \"xrechnung\">]><Invoice/>", "kein lesbares XML"},
        {"another root", "<Order xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Order-2\"/>",
         "Wurzelelement \"Order\""},
        {"the root's namespace unbound", no_namespace, "kein lesbares XML"},
        {"Peppol BIS", peppol, "peppol.eu:2017:poacc:billing:3.0\" (BT-24)"},
        {"no BT-24",
         "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:"
         "CrossIndustryInvoice:100\"/>",
         "Spezifikation \"\" (BT-24)"},
    };
    for (const Case& c : cases) {
        try {
            FormatOfEInvoice(c.xml);
            // Reaching here means the format was accepted.
            ADD_FAILURE() << c.what << ": taken";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace vexo
