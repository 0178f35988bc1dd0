// Valid input taken: every case of taken.cpp is prepared without a problem in each profile and
// syntax it is meant for, shows its value as given and its total as worked out by hand. The
// official rules see the same files through validate-matrix.
#include <gtest/gtest.h>

#include "matrix.h"
#include "taken.h"

namespace vexo::einvoice::testing {
namespace {

class Taken : public ::testing::TestWithParam<TakenCase> {};

TEST_P(Taken, IsWrittenAsGivenWithItsTotal) {
    const TakenCase& c = GetParam();
    int written = 0;
    for (const Target& t : kTargets) {
        if (c.only && Info(t.profile).word != c.only) continue;
        Prepared p = Prepare(BaseInvoice(c.patch), {}, t.profile, t.syntax);
        ASSERT_TRUE(p.Ok()) << t.name << ":\n" << p.ProblemsText();
        std::string xml = p.Xml("RE-1", "2025-03-01");
        EXPECT_NE(xml.find(c.shows), std::string::npos) << t.name << " lacks " << c.shows;
        EXPECT_NE(xml.find(">" + std::string(c.due) + "</"), std::string::npos)
            << t.name << ": not " << c.due << " due:\n"
            << p.Summary();
        ++written;
    }
    EXPECT_GT(written, 0);
}

INSTANTIATE_TEST_SUITE_P(Einvoice, Taken, ::testing::ValuesIn(vexo::einvoice::testing::Taken()),
                         [](const auto& c) {
                             std::string name = c.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace vexo::einvoice::testing
