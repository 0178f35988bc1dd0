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
#include "support/test_platform.h"

namespace vexo {
namespace {

namespace ei = einvoice;

// The seller's terms and the buyer's, without BT-2: the XML is dated by its number's entry.
const char kUndatedInvoice[] = R"({
  "BT-10": "04011000-12345-34",
  "BT-72": "2008-03-01",
  "BG-4": {"BT-27": "Muster Beratung GmbH", "BT-31": "DE123456789",
           "BT-34": "rechnung@muster.de",
           "BG-5": {"BT-35": "Hauptstraße 1", "BT-37": "Berlin", "BT-38": "10115", "BT-40": "DE"},
           "BG-6": {"BT-41": "Max Muster", "BT-42": "+49 30 123456", "BT-43": "max@muster.de"}},
  "BG-7": {"BT-44": "Käufer AG", "BT-49": "einkauf@kaeufer.de",
           "BG-8": {"BT-50": "Nebenstraße 2", "BT-53": "20095", "BT-52": "Hamburg", "BT-55": "DE"}},
  "BG-16": {"BT-81": "58", "BG-17": [{"BT-84": "DE02120300000000202051"}]},
  "BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00",
             "BT-151": "S", "BT-152": "19"}]
})";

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
        ei::Prepared prepared = PrepareEInvoice(*source, kUndatedInvoice, ei::Profile::XRechnung);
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
