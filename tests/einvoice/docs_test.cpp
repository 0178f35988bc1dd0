// docs/einvoice.md stays true: its key table is the term table, and every example in it is an
// invoice Vexo writes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "einvoice.h"
#include "terms.h"

namespace vexo::einvoice {
namespace {

std::string Doc() {
    std::ifstream in(VEXO_SOURCE_DIR "/docs/einvoice.md", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Place(const Term& t) {
    std::string where;
    for (const Term* g = FindTerm(t.parent); g;
         g = g->parent.empty() ? nullptr : FindTerm(g->parent))
        where = std::string(g->id) + (where.empty() ? "" : " › ") + where;
    return where.empty() ? "top" : where;
}

// The row of docs/einvoice.md for a term.
std::string Row(const Term& t) {
    auto need = [&t](bool xr) {
        return t.need == Need::Both || (xr && t.need == Need::XRechnung) ? "ja" : "";
    };
    std::string kind = t.kind == Kind::Array ? "Liste" : t.kind == Kind::Group ? "Gruppe" : "";
    std::string use = t.use == Use::Computed ? "berechnet"
                      : t.use == Use::Never  ? "nie Eingabe"
                                             : "";
    std::string remark = use.empty() ? std::string(t.fallback) : use;
    return "| `" + std::string(t.id) + "` | " + std::string(t.name) + " | " + Place(t) + " | " +
           (kind.empty() ? "" : kind) + " | " + need(true) + " | " + need(false) + " | " + remark +
           " |";
}

TEST(EinvoiceDocs, TheKeyTableIsTheTermTable) {
    std::string doc = Doc();
    ASSERT_FALSE(doc.empty());
    for (const Term* t = TermsBegin(); t != TermsEnd(); ++t)
        EXPECT_NE(doc.find(Row(*t) + "\n"), std::string::npos) << "missing or different:\n"
                                                               << Row(*t);
}

// The row of docs/einvoice.md's profile table for a profile.
std::string Row(const ProfileInfo& p) {
    std::string syntax = p.cii && p.ubl ? "CII, UBL" : p.cii ? "CII" : "UBL";
    std::string hybrid = p.attachment_name.empty() ? "—"
                                                   : "`" + std::string(p.attachment_name) + "`, " +
                                                         std::string(p.conformance_level);
    return "| " + std::string(p.label) + " | `" + std::string(p.word) + "` | `" +
           std::string(p.specification) + "` | " + syntax + " | " + hybrid + " | " +
           (p.written ? "ja" : "") + " | " + (p.einvoice_ustg ? "ja" : "nein") + " |";
}

TEST(EinvoiceDocs, TheProfileTableIsTheProfileTable) {
    std::string doc = Doc();
    for (const ProfileInfo& p : Profiles())
        EXPECT_NE(doc.find(Row(p) + "\n"), std::string::npos) << "missing or different:\n"
                                                               << Row(p);
}

TEST(EinvoiceDocs, EveryExampleIsAnInvoiceVexoWrites) {
    std::string doc = Doc();
    int examples = 0;
    for (size_t at = doc.find("```json\n"); at != std::string::npos;
         at = doc.find("```json\n", at)) {
        at += 8;
        size_t end = doc.find("```", at);
        std::string json = doc.substr(at, end - at);
        for (Profile profile : {Profile::XRechnung, Profile::Zugferd}) {
            Prepared p = Prepare(json, {}, profile, Syntax::Cii);
            EXPECT_TRUE(p.Ok()) << p.ProblemsText() << "\n" << json;
        }
        ++examples;
        at = end;
    }
    EXPECT_GE(examples, 8);  // one per category and the small business
}

}  // namespace
}  // namespace vexo::einvoice
