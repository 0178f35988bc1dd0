// The credit note dialog's logic: which ranges it offers, and "Gutschrift schreiben" telling the
// path written or showing the refusal, after which the dialog stays.
#include "credit_note_entry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "error.h"
#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using testing::TestPlatform;

Range Named(const char* name, bool active = true) {
    Range r;
    r.name = name;
    r.active = active;
    return r;
}

TEST(CreditNoteRanges, OffersTheActiveRangesAndGutschriftFirstWhereThereIsOne) {
    struct Case {
        std::vector<Range> ranges;
        std::vector<std::string> names;
        size_t offered;
    } cases[] = {
        {{Named("Standard")}, {"Standard"}, 0},
        {{Named("Standard"), Named("Rechnung"), Named("gutschrift")},
         {"Standard", "Rechnung", "gutschrift"},
         2},
        // An inactive range is not offered, and its place is not counted.
        {{Named("Standard"), Named("Alt", false), Named("Gutschrift")},
         {"Standard", "Gutschrift"},
         1},
        {{Named("Standard"), Named("Gutschrift", false)}, {"Standard"}, 0},
    };
    for (const Case& c : cases) {
        CreditNoteRanges offer = CreditNoteRangesOf(c.ranges);
        EXPECT_EQ(offer.names, c.names);
        EXPECT_EQ(offer.offered, c.offered) << c.names.back();
    }
}

TEST(WriteCreditNote, TellsThePathOrShowsTheRefusal) {
    TestPlatform platform;
    std::vector<std::string> asked;
    CreditNoteAction write = [&](const std::string& range, const std::string& reason,
                                 const std::string& folder) -> std::string {
        if (folder.empty()) throw Error("Geben Sie den Ordner an.");
        asked.push_back(range + "|" + reason + "|" + folder);
        return folder + "/GS-0001.xml";
    };
    EXPECT_EQ(WriteCreditNote(write, "Gutschrift", "Storno", ""), std::nullopt);
    EXPECT_EQ(platform.messages, std::vector<std::string>{"Geben Sie den Ordner an."});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(WriteCreditNote(write, "Gutschrift", "Storno", "C:/Ausgang"),
              "C:/Ausgang/GS-0001.xml");
    EXPECT_EQ(asked, std::vector<std::string>{"Gutschrift|Storno|C:/Ausgang"});
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_NE(platform.messages[1].find("C:/Ausgang/GS-0001.xml"), std::string::npos);

    // Not a refusal: it passes to the dialog, which ends and reports it.
    CreditNoteAction broken = [](const std::string&, const std::string&,
                                 const std::string&) -> std::string {
        throw std::runtime_error("kaputt");
    };
    EXPECT_THROW(WriteCreditNote(broken, "Standard", "", "C:/"), std::runtime_error);
    EXPECT_EQ(platform.messages.size(), 2u);
}

}  // namespace
}  // namespace vexo::forms
