// A new number's XML is composed and judged ahead of its draw, outside the lock; it is bound only
// when the draw gives that number on that day. Another process drawing meanwhile, or the day
// turning, has the XML made again for the number and day drawn.
#include "einvoice_issue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>

#include "file_names.h"
#include "number_source.h"
#include "support/archive.h"
#include "support/one_line_invoice.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

namespace ei = einvoice;

// A clock that lets something happen after each reading once `after_read` is set: what happens
// while the issue composes the XML ahead of the draw, and draws.
class MeanwhilePlatform : public testing::TestPlatform {
public:
    std::function<void(MeanwhilePlatform&)> after_read;
    LocalTime Now() override {
        const LocalTime read = now;
        if (after_read) after_read(*this);
        return read;
    }
};

// BT-2 of a CII XML as written: the issue date's digits.
std::string CiiIssueDay(const std::string& xml) {
    size_t at = xml.find("format=\"102\">", xml.find("<ram:IssueDateTime>"));
    return at == std::string::npos ? "" : xml.substr(at + 13, 8);
}

TEST(EInvoiceIssue, TheXmlComposedAheadOfTheDrawIsBoundOnlyForItsNumberAndDay) {
    struct Case {
        const char* what;
        std::function<void(MeanwhilePlatform&)> after_read;
        const char* number;
    } cases[] = {
        {"nothing meanwhile", nullptr, "0001"},
        {"another process draws meanwhile",
         [](MeanwhilePlatform& p) {
             p.after_read = nullptr;
             OpenFileNumberSource()->DrawFrom(kStandardRange, "Makro");
         },
         "0002"},
        {"a day passes at each reading of the clock", [](MeanwhilePlatform& p) { ++p.now.day; },
         "0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeanwhilePlatform platform;
        testing::TempFolder out;
        auto source = OpenFileNumberSource();
        ei::Prepared prepared =
            PrepareEInvoice(*source, testing::kOneLineInvoice, ei::Profile::XRechnung);
        ASSERT_TRUE(prepared.Ok()) << prepared.ProblemsText();
        EInvoiceRequest request;
        request.folder = out.path();
        platform.after_read = c.after_read;
        EInvoiceIssued done = IssueEInvoice(*source, prepared, request);
        platform.after_read = nullptr;
        EXPECT_EQ(done.number, c.number);
        EXPECT_EQ(testing::CiiInvoiceNumber(done.xml), c.number);
        std::optional<journal::Entry> issued =
            source->LookUpNumber(kStandardRange, c.number).issued;
        ASSERT_TRUE(issued);
        char day[16];
        std::snprintf(day, sizeof day, "%04d%02d%02d", issued->local_time.year,
                      issued->local_time.month, issued->local_time.day);
        EXPECT_EQ(CiiIssueDay(done.xml), day) << "BT-2 is the day of the number's entry";
        EXPECT_EQ(testing::Archived(FormFileName(c.number)), done.xml);
    }
}

}  // namespace
}  // namespace vexo
