// Received e-invoices in the files' ledger: what an "Eingang" entry keeps reads back as it was
// recorded, such entries never count as numbers of ours, and they leave the counter alone.
#include <gtest/gtest.h>

#include "files.h"
#include "incoming_ledger.h"
#include "journal_check.h"
#include "journal_file.h"
#include "number_source.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

using testing::TestPlatform;

IncomingFacts Facts(const std::string& sender, const std::string& number) {
    return {sender,
            number,
            "2027-01-31",
            "1190.00",
            "EUR",
            "XRechnung",
            "Geschäftsregelfehler (2)",
            "EN 16931 1.3.16, XRechnung 3.0.2"};
}

TEST(IncomingEntry, ItsFactsReadBackFromTheJournalLine) {
    struct Case {
        const char* what;
        IncomingFacts facts;
        std::string sender_read;  // as the journal's code page keeps it
        std::string file;         // the archive name: entry, their number made a file name
    };
    const Case cases[] = {
        {"plain", Facts("Lieferant GmbH", "RE-4711"), "Lieferant GmbH", "000012 RE-4711.xml"},
        {"the separator and labels in a value", Facts("A | B: Datum: x", "R|1"), "A / B: Datum: x",
         "000012 R_1.xml"},
        {"line breaks", Facts("Zeile 1\r\nZeile 2", "7"), "Zeile 1  Zeile 2", "000012 7.xml"},
        {"a letter the code page lacks", Facts("Ωmega AG", "8"), FromAnsi(ToAnsi("Ωmega AG")),
         "000012 8.xml"},
        {"empty values", Facts("", ""), "", "000012.xml"},
    };
    for (const Case& c : cases) {
        IncomingFile file{"<Invoice/>", false, c.facts, "vexo"};
        journal::Entry e = journal::AsStored(IncomingEntry(file, Sha256Hex(file.bytes), 12));
        e.sequence = 12;
        e.hash = journal::ChainHash(journal::kFirstPreviousHash, e);
        const std::string line = journal::FileLine(e);
        auto back = journal::ParseFileLine(line.substr(0, line.size() - 2));
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->kind, journal::Kind::Incoming) << c.what;
        EXPECT_EQ(journal::ChainHash(journal::kFirstPreviousHash, *back), back->hash) << c.what;
        const IncomingFacts read = FactsOf(*back);
        EXPECT_EQ(read.sender, c.sender_read) << c.what;
        EXPECT_EQ(back->number, FromAnsi(ToAnsi(c.facts.number))) << c.what;
        for (auto field : {&IncomingFacts::date, &IncomingFacts::total, &IncomingFacts::currency,
                           &IncomingFacts::profile, &IncomingFacts::verdict, &IncomingFacts::rules})
            EXPECT_EQ(read.*field, c.facts.*field) << c.what;
        EXPECT_EQ(back->file, c.file) << c.what;
    }
}

class IncomingLedger : public ::testing::Test {
protected:
    TestPlatform platform;
    std::unique_ptr<NumberSource> source = OpenFileNumberSource();

    IncomingArchived Receive(const std::string& bytes, const IncomingFacts& facts) {
        return source->ArchiveIncoming({bytes, false, facts, "vexo"});
    }
};

// A sender's number that equals one of ours, or arrives twice, is no number issued twice, no
// gap and no issue; the counter goes on from our own entries.
TEST_F(IncomingLedger, NeverCountsAsANumberOfOurs) {
    source->DrawFrom(kStandardRange, "Makro");  // 0001
    Receive("<a/>", Facts("Lieferant GmbH", "0001"));
    Receive("<b/>", Facts("Lieferant GmbH", "0001"));
    Receive("<c/>", Facts("Anderer AG", "0500"));
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro").number, "0002");
    journal::CheckReport r = source->Check();
    EXPECT_TRUE(r.Passed()) << journal::FormatReport(r);
    EXPECT_EQ(r.entries, 5);
    EXPECT_EQ(r.issued, 2);
    EXPECT_EQ(r.incoming, 3);
    EXPECT_TRUE(r.duplicates.empty());
    EXPECT_TRUE(r.gaps.empty());
    EXPECT_EQ(r.ranges, std::vector<std::string>{kStandardRange});
    EXPECT_EQ(r.last_number, "0002");
    // A range's own check leaves them out.
    EXPECT_EQ(source->CheckRange(kStandardRange).entries, 2);
    EXPECT_EQ(source->LookUpNumber(kStandardRange, "0001").einvoices.size(), 0u);
}

TEST_F(IncomingLedger, MatchesTheSameBytesAndTheSameSendersNumber) {
    IncomingArchived first = Receive("<a/>", Facts("Lieferant GmbH", "RE-1"));
    ASSERT_FALSE(first.same);
    IncomingArchived again = Receive("<a/>", Facts("Lieferant GmbH", "RE-1"));
    EXPECT_TRUE(again.same);
    EXPECT_EQ(again.entry.sequence, first.entry.sequence);
    // Another sender's RE-1 is another invoice; the same sender's in other bytes is named.
    EXPECT_FALSE(Receive("<b/>", Facts("Anderer AG", "RE-1")).same_number);
    IncomingArchived other = Receive("<c/>", Facts("Lieferant GmbH", "RE-1"));
    ASSERT_TRUE(other.same_number);
    EXPECT_EQ(other.same_number->sequence, first.entry.sequence);
    EXPECT_EQ(source->IncomingOnRecord().size(), 3u);
}

}  // namespace
}  // namespace vexo
