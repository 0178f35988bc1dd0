// The bindings are sound and whole: every term a node names is a term and is found where it
// stands, and every term FILE.json takes has its place in CII and in UBL (the extension's in UBL),
// so nothing given is lost in the XML.
#include <gtest/gtest.h>

#include <algorithm>

#include "binding.h"
#include "terms.h"

namespace vexo::einvoice {
namespace {

TEST(EinvoiceBinding, EveryDeclarationResolves) {
    for (const Binding* b : {&CiiBinding(), &UblBinding()}) {
        std::string faults;
        for (const std::string& f : b->Faults()) faults += f + "\n";
        EXPECT_TRUE(b->Faults().empty()) << faults;
    }
}

TEST(EinvoiceBinding, EveryTermHasItsPlaceInBothSyntaxes) {
    for (const auto& [name, binding] :
         {std::pair{"CII", &CiiBinding()}, std::pair{"UBL", &UblBinding()}}) {
        std::vector<std::string> bound = binding->Terms();
        for (const Term* t = TermsBegin(); t != TermsEnd(); ++t) {
            if (t->kind == Kind::Group || t->kind == Kind::Array) continue;
            if (t->id.substr(0, 3) != "BT-") continue;  // Vexo's switches, no business terms
            // XRechnung's extension has its groups in UBL only.
            if (t->extension && binding == &CiiBinding()) continue;
            EXPECT_TRUE(std::binary_search(bound.begin(), bound.end(), std::string(t->id)))
                << t->id << " has no place in " << name;
        }
    }
}

}  // namespace
}  // namespace vexo::einvoice
