// What the log viewer asks of the local journal: "Stornieren..." voids through the number
// source and the rows then read the void back, with its reason as stored; refusals change
// nothing; "Prüfen" shows the check's report.
#include "log_viewer_ledger.h"

#include <gtest/gtest.h>

#include "error.h"
#include "files.h"
#include "journal_check.h"
#include "journal_file.h"
#include "number_source.h"
#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using testing::TestPlatform;

class LogViewerLedgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.WriteDataFile("vexo.ini", "[Optionen]\r\nTextBefore=\"RE-\"\r\n");
        for (int i = 0; i < 3; ++i) OpenNumberSource()->DrawFrom(kStandardRange, "Excel 12.0");
    }
    std::vector<journal::Entry> Entries() {
        return journal::ReadEntries(platform.ReadDataFile("vexojournal.csv"));
    }

    TestPlatform platform;
};

TEST_F(LogViewerLedgerTest, AVoidIsRecordedOnceAndReadBackForTheRows) {
    EXPECT_TRUE(ReadFileVoidedNumbers().empty());
    LogViewerLedger ledger = OpenLogViewerLedger("Word 16.0");
    // Semicolons and quotes are the file's separators; "€" is in the code page.
    ledger.void_number("RE-0002", "Fehldruck; \"A\" 5 \xE2\x82\xAC");
    VoidedNumbers expected = {{"RE-0002", "Fehldruck; \"A\" 5 \xE2\x82\xAC"}};
    EXPECT_EQ(ReadFileVoidedNumbers(), expected);

    std::vector<journal::Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.back().kind, journal::Kind::Voided);
    EXPECT_EQ(entries.back().application, "Word 16.0");
    EXPECT_EQ(entries.back().refers_to, entries[1].sequence);

    std::string journal = platform.ReadDataFile("vexojournal.csv");
    struct Refused {
        const char* what;
        const char* number;
        const char* reason;
    } refused[] = {
        {"voided before", "RE-0002", "noch einmal"}, {"never issued", "RE-0009", "Test"},
        {"another spelling", "re-0001", "Test"},     {"no reason", "RE-0001", ""},
        {"blanks for a reason", "RE-0001", "  "},
    };
    for (const Refused& r : refused) {
        EXPECT_THROW(ledger.void_number(r.number, r.reason), Error) << r.what;
        EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), journal) << r.what;
    }
    EXPECT_EQ(ReadFileVoidedNumbers(), expected);

    std::string summary = ledger.check_summary();
    EXPECT_EQ(summary, journal::FormatReport(journal::CheckFileJournal()));
    EXPECT_NE(summary.find("storniert 1"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Ergebnis: in Ordnung"), std::string::npos) << summary;
}

// The rows' status comes from the entries of kind "storniert" alone, whatever else a line holds.
TEST_F(LogViewerLedgerTest, OnlyVoidEntriesMarkNumbers) {
    OpenLogViewerLedger("Excel 12.0").void_number("RE-0003", "\"storniert\";");
    EXPECT_EQ(ReadFileVoidedNumbers(), (VoidedNumbers{{"RE-0003", "\"storniert\";"}}));
    files::Remove(journal::JournalPath());
    EXPECT_TRUE(ReadFileVoidedNumbers().empty());
}

TEST_F(LogViewerLedgerTest, ARefusedCheckIsShownAndGivesNoSummary) {
    LogViewerLedger ledger;
    ledger.check_summary = []() -> std::string { throw Error("Das Journal fehlt."); };
    EXPECT_EQ(CheckSummaryOrRefusal(ledger), std::nullopt);
    EXPECT_EQ(platform.messages, std::vector<std::string>{"Das Journal fehlt."});
    ledger = OpenLogViewerLedger("Excel 12.0");
    EXPECT_EQ(CheckSummaryOrRefusal(ledger), ledger.check_summary());
    EXPECT_EQ(platform.messages.size(), 1u);
}

}  // namespace
}  // namespace vexo::forms
