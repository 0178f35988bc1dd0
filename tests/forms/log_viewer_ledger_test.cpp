// What the log viewer asks of the local journal: "Stornieren..." voids through the number
// source and the rows then read the void back, with its reason as stored; refusals change
// nothing; "Prüfen" shows the check's report.
#include "log_viewer_ledger.h"

#include <gtest/gtest.h>

#include "credit_note_entry.h"
#include "einvoice_issue.h"
#include "einvoiced_number.h"
#include "error.h"
#include "file_names.h"
#include "files.h"
#include "journal_check.h"
#include "journal_file.h"
#include "number_source.h"
#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using testing::TestPlatform;

// Each test gets a private data folder with the number prefix RE- and three numbers drawn from the
// standard range. The journal therefore holds RE-0001 to RE-0003.
class LogViewerLedgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.WriteDataFile("vexo.ini", "[Optionen]\r\nTextBefore=\"RE-\"\r\n");
        for (int i = 0; i < 3; ++i) OpenNumberSource()->DrawFrom(kStandardRange, "Excel 12.0");
    }
    // Parses the journal file anew on each call, so it always reflects the last write.
    std::vector<journal::Entry> Entries() {
        return journal::ReadEntries(platform.ReadDataFile("vexojournal.csv"));
    }

    TestPlatform platform;
};

TEST_F(LogViewerLedgerTest, AVoidIsRecordedOnceAndReadBackForTheRows) {
    // Before any void, the file yields no voided numbers.
    EXPECT_TRUE(ReadFileVoidedNumbers().empty());
    LogViewerLedger ledger = OpenLogViewerLedger("Word 16.0");
    // Semicolons and quotes are the file's separators; "€" is in the code page.
    ledger.void_number("RE-0002", "Fehldruck; \"A\" 5 \xE2\x82\xAC");
    VoidedNumbers expected = {{"RE-0002", "Fehldruck; \"A\" 5 \xE2\x82\xAC"}};
    EXPECT_EQ(ReadFileVoidedNumbers(), expected);

    std::vector<journal::Entry> entries = Entries();
    // Three draws plus one void make 4 entries. The void records the ledger's application, not the
    // drawing one, and refers to the sequence of the second draw, which issued RE-0002.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.back().kind, journal::Kind::Voided);
    EXPECT_EQ(entries.back().application, "Word 16.0");
    EXPECT_EQ(entries.back().refers_to, entries[1].sequence);

    // A snapshot to prove that each refusal leaves the journal unchanged to the byte.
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
    // The refusals: already voided, never issued, different case (the number is matched exactly),
    // and an empty or blank-only reason.
    for (const Refused& r : refused) {
        EXPECT_THROW(ledger.void_number(r.number, r.reason), Error) << r.what;
        EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), journal) << r.what;
    }
    EXPECT_EQ(ReadFileVoidedNumbers(), expected);

    // The summary must equal the formatted report of a fresh check of the file journal.
    std::string summary = ledger.check_summary();
    EXPECT_EQ(summary, journal::FormatReport(journal::CheckFileJournal()));
    EXPECT_NE(summary.find("storniert 1"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Ergebnis: in Ordnung"), std::string::npos) << summary;
}

// The rows' status comes from the entries of kind "storniert" alone, whatever else a line holds.
TEST_F(LogViewerLedgerTest, OnlyVoidEntriesMarkNumbers) {
    // The reason imitates a void marker and a separator, yet only the entry's kind marks a number.
    OpenLogViewerLedger("Excel 12.0").void_number("RE-0003", "\"storniert\";");
    EXPECT_EQ(ReadFileVoidedNumbers(), (VoidedNumbers{{"RE-0003", "\"storniert\";"}}));
    // Without the journal no number is voided, so the status comes from the journal alone.
    files::Remove(journal::JournalPath());
    EXPECT_TRUE(ReadFileVoidedNumbers().empty());
}

TEST_F(LogViewerLedgerTest, ARefusedCheckIsShownAndGivesNoSummary) {
    // A default ledger whose check throws. CheckSummaryOrRefusal must show the error's text once
    // and give no summary.
    LogViewerLedger ledger;
    ledger.check_summary = []() -> std::string { throw Error("Das Journal fehlt."); };
    EXPECT_EQ(CheckSummaryOrRefusal(ledger), std::nullopt);
    EXPECT_EQ(platform.messages, std::vector<std::string>{"Das Journal fehlt."});
    // With a working ledger it gives the real summary and shows no further message.
    ledger = OpenLogViewerLedger("Excel 12.0");
    EXPECT_EQ(CheckSummaryOrRefusal(ledger), ledger.check_summary());
    EXPECT_EQ(platform.messages.size(), 1u);
}

// A number that carries an e-invoice is offered the credit note, which draws from the range
// chosen and is written into the folder given; refused, it changes nothing. A plain number is
// offered the void.
TEST_F(LogViewerLedgerTest, AnEInvoicedNumberIsCancelledByACreditNote) {
    testing::TempFolder out;
    auto source = OpenNumberSource();
    // The helper issues RE-0004 with an e-invoice and sets up a credit range next to the standard
    // one.
    ASSERT_EQ(testing::IssueEInvoiceBesideCreditRange(*source, out.path(), einvoice::Syntax::Ubl),
              "RE-0004");

    LogViewerLedger ledger = OpenLogViewerLedger("Excel 16.0");
    EXPECT_TRUE(ledger.carries_einvoice("RE-0004"));
    EXPECT_FALSE(ledger.carries_einvoice("RE-0001"));
    // All ranges are offered, with index 1, "Gutschrift", preselected.
    CreditNoteRanges offered = CreditNoteRangesOf(ledger.ranges());
    ASSERT_EQ(offered.names, (std::vector<std::string>{"Standard", "Gutschrift"}));
    EXPECT_EQ(offered.offered, 1u);

    const std::string journal = platform.ReadDataFile("vexojournal.csv");
    struct Refused {
        const char* number;
        const char* range;
        const char* says;
    } refused[] = {
        {"RE-0001", "Gutschrift", "trägt keine E-Rechnung"},
        {"RE-0009", "Gutschrift", "wurde nie vergeben"},
        {"RE-0004", "Angebot", "Angebot"},
    };
    // Each refusal must name its cause in the error text and leave the journal unchanged.
    for (const Refused& r : refused) {
        try {
            ledger.cancel_einvoice(r.number, r.range, "", out.path());
            ADD_FAILURE() << r.number << " " << r.range << ": written";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(r.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), journal) << r.number;
    }

    // The credit note draws GS-0001 from the offered range and is written into the given folder
    // under that number.
    std::string path =
        ledger.cancel_einvoice("RE-0004", offered.names[offered.offered], "Storniert", out.path());
    EXPECT_EQ(path, JoinPath(out.path(), "GS-0001.xml"));
    std::string xml = files::ReadAll(path).value_or("");
    EXPECT_NE(xml.find("<CreditNote xmlns="), std::string::npos) << xml;
    EXPECT_NE(xml.find("<cbc:ID>RE-0004</cbc:ID>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Gutschrift zur Rechnung RE-0004: Storniert"), std::string::npos) << xml;
    std::vector<journal::Entry> entries = Entries();
    // Two new entries: the draw of GS-0001 and its binding as an e-invoice.
    ASSERT_EQ(entries.size(), journal::ReadEntries(journal).size() + 2);  // drawn, bound
    EXPECT_EQ(entries.back().kind, journal::Kind::EInvoice);
    EXPECT_EQ(entries.back().number, "GS-0001");
    EXPECT_EQ(entries.back().application, "Excel 16.0");
    // The credit note is itself no invoice to cancel, and the invoice is not cancelled twice.
    EXPECT_TRUE(ledger.carries_einvoice("GS-0001"));
    // GS-0001 carries an e-invoice, yet it cannot itself be cancelled by another credit note.
    EXPECT_THROW(ledger.cancel_einvoice("GS-0001", "Gutschrift", "", out.path()), Error);
    const std::string cancelled = platform.ReadDataFile("vexojournal.csv");
    // A second credit note for RE-0004 is refused, and the message names the existing one.
    try {
        ledger.cancel_einvoice("RE-0004", "Gutschrift", "noch einmal", out.path());
        ADD_FAILURE() << "a second credit note written";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("bereits durch die Gutschrift GS-0001"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), cancelled);
}

}  // namespace
}  // namespace vexo::forms
