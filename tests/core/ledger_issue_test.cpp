// Checked issuing against damaged settings: whatever vexo.ini says, no number is issued twice;
// a refusal names the problem and leaves every file as it was.
#include <gtest/gtest.h>

#include <functional>

#include "counter.h"
#include "error.h"
#include "files.h"
#include "journal_check.h"
#include "journal_export.h"
#include "journal_file.h"
#include "number_source.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

using testing::TestPlatform;

const char kFormat[] = "[Optionen]\r\nTextBefore=\"RE-\"\r\nPadding=3\r\n";

std::string Ini(const std::string& counter_line) {
    return std::string(kFormat) + "[Zaehler]\r\n" + counter_line + "\r\n";
}

// Three numbers issued, RE-0001 to RE-0003, then vexo.ini replaced by `ini`.
struct Setting {
    const char* name;
    std::string ini;
    const char* refusal;  // part of the message; nullptr: the issue goes ahead
    const char* issued;   // the number it issues then
};

const Setting kSettings[] = {
    {"LetterOForZero", Ini("Counter=5OO"), "\"5OO\"", nullptr},
    {"EmptyValue", Ini("Counter="), "\"\"", nullptr},
    {"Beyond32Bits", Ini("Counter=4294967296"), "\"4294967296\"", nullptr},
    {"Zero", Ini("Counter=0"), "\"0\"", nullptr},
    {"Negative", Ini("Counter=-4"), "\"-4\"", nullptr},
    {"RestoredBackup", Ini("Counter=2"),
     "Die Nummer RE-0002 wurde bereits am 05.03.2008 um 14:07:09 vergeben", nullptr},
    {"CopiedFromAnotherPcOverlapping", Ini("Counter=1"), "Nächster Zähler", nullptr},
    {"CopiedFromAnotherPcOwnFormat",
     "[Optionen]\r\nTextBefore=\"AB-\"\r\nPadding=3\r\n[Zaehler]\r\nCounter=1\r\n", nullptr,
     "AB-0001"},
    {"Utf8WithBom",
     "\xEF\xBB\xBF[Zaehler]\r\nCounter=4\r\n[Optionen]\r\nTextBefore=\"RE-\"\r\n"
     "Padding=3\r\n",
     nullptr, "RE-0004"},
    {"AbsentKeyMeansOneAndOneIsTaken", kFormat, "RE-0001", nullptr},
};

class DamagedSettings : public ::testing::TestWithParam<Setting> {
protected:
    TestPlatform platform;
    void SetUp() override {
        platform.WriteDataFile("vexo.ini", Ini("Counter=1"));
        for (int i = 0; i < 3; ++i) DrawNumber("Makro ");
        platform.WriteDataFile("vexo.ini", GetParam().ini);
    }
};

TEST_P(DamagedSettings, NeverIssueANumberTwice) {
    const Setting& c = GetParam();
    const std::string journal = platform.ReadDataFile("vexojournal.csv");
    const std::string log = platform.ReadDataFile("vexolog.csv");
    if (c.refusal) {
        try {
            DrawNumber("Makro ");
            ADD_FAILURE() << "issued";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), c.ini);
        EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), journal);
        EXPECT_EQ(platform.ReadDataFile("vexolog.csv"), log);
    } else {
        EXPECT_EQ(DrawNumber("Makro "), c.issued);
    }
    journal::CheckReport r = journal::CheckFileJournal();
    EXPECT_TRUE(r.Passed()) << journal::FormatReport(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSettings, ::testing::ValuesIn(kSettings),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Bom, IsReadAsUtf8AndWrittenBackInTheCodePage) {
    TestPlatform p;
    p.WriteDataFile("vexo.ini",
                    "\xEF\xBB\xBF[Zaehler]\r\nCounter=7\r\n[Optionen]\r\n"
                    "TextBefore=\"Rä-\"\r\n");
    EXPECT_EQ(DrawNumber("Makro "), "Rä-0007");
    EXPECT_EQ(p.ReadDataFile("vexo.ini"),
              "[Zaehler]\r\nCounter=8\r\n[Optionen]\r\nTextBefore=\"R\xE4-\"\r\n");
}

class Ledger : public ::testing::Test {
protected:
    TestPlatform platform;
    std::unique_ptr<NumberSource> source = OpenFileNumberSource();
    void SetUp() override {
        platform.WriteDataFile("vexo.ini", Ini("Counter=1"));
        for (int i = 0; i < 3; ++i) source->DrawFrom(kStandardRange, "Makro ");
    }
    std::vector<journal::Entry> Entries() const {
        return journal::ReadEntries(platform.ReadDataFile("vexojournal.csv"));
    }
};

TEST_F(Ledger, ACounterSetByHandIsRecordedAndExplainsItsGap) {
    platform.WriteDataFile("vexo.ini", Ini("Counter=10"));
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro ").number, "RE-0010");
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3].kind, journal::Kind::CounterSet);
    EXPECT_EQ(entries[3].counter, 10);
    journal::CheckReport r = source->Check();
    ASSERT_EQ(r.gaps.size(), 1u);
    EXPECT_EQ(r.gaps[0].first_counter, 4);
    EXPECT_EQ(r.gaps[0].last_counter, 9);
    EXPECT_EQ(r.gaps[0].reason, journal::GapReason::CounterSet);
}

TEST_F(Ledger, ACounterMovedWithoutItsEntryIsRecordedAsNotPlaced) {
    platform.WriteDataFile("vexo.ini", Ini("Counter=5"));  // an issue died after the swap
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro ").number, "RE-0005");
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3].kind, journal::Kind::NotPlaced);
    EXPECT_EQ(entries[3].number, "RE-0004");
    journal::CheckReport r = source->Check();
    EXPECT_TRUE(r.Passed());
    ASSERT_EQ(r.gaps.size(), 1u);
    EXPECT_EQ(r.gaps[0].reason, journal::GapReason::NotPlaced);
    platform.WriteDataFile("vexo.ini", Ini("Counter=4"));
    EXPECT_THROW(source->DrawFrom(kStandardRange, "Makro "), Error)
        << "the used-up number stays unused";
}

TEST_F(Ledger, DrawComposesTheNextNumberFromTheCounterItDrew) {
    Drawn d = source->DrawFrom(kStandardRange, "Makro ");
    EXPECT_EQ(d.number, "RE-0004");
    EXPECT_EQ(d.counter, 4);
    EXPECT_EQ(d.next_number, "RE-0005");
}

TEST_F(Ledger, VoidKeepsTheNumberOnRecordAndRefusesWhatItCannotVoid) {
    source->Void("RE-0002", "Fehldruck", "vexo");
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].kind, journal::Kind::Voided);
    EXPECT_EQ(entries[3].refers_to, 2);
    EXPECT_EQ(entries[3].reason, "Fehldruck");
    const std::string journal = platform.ReadDataFile("vexojournal.csv");

    struct Refused {
        const char* number;
        const char* reason;
        const char* message;
    };
    for (const Refused& r :
         {Refused{"RE-0002", "nochmal", "bereits am"},
          Refused{"RE-0099", "Tippfehler", "nie vergeben"}, Refused{"RE-0003", "  ", "Grund"}}) {
        try {
            source->Void(r.number, r.reason, "vexo");
            ADD_FAILURE() << r.number << " voided";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), journal);
    platform.WriteDataFile("vexo.ini", Ini("Counter=2"));
    EXPECT_THROW(source->DrawFrom(kStandardRange, "Makro "), Error)
        << "a voided number is never issued again";
    journal::CheckReport r = source->Check();
    EXPECT_TRUE(r.Passed());
    EXPECT_EQ(r.voided, 1);
}

TEST_F(Ledger, AMissingJournalIsTakenOverFromTheLogOnce) {
    std::remove((platform.DataFolder() + "vexojournal.csv").c_str());
    std::remove((platform.DataFolder() + "vexojournal.idx").c_str());
    platform.WriteDataFile("vexo.ini", Ini("Counter=2"));  // and an old vexo.ini
    EXPECT_THROW(source->DrawFrom(kStandardRange, "Makro "), Error);
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& e : entries) EXPECT_EQ(e.kind, journal::Kind::TakenOver);
    EXPECT_EQ(entries[2].number, "RE-0003");
    EXPECT_EQ(entries[0].reason, "aus vexolog.csv, Zeile 2");
    platform.WriteDataFile("vexo.ini", Ini("Counter=4"));
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro ").number, "RE-0004");
    journal::CheckReport r = source->Check();
    EXPECT_TRUE(r.Passed()) << journal::FormatReport(r);
    EXPECT_TRUE(r.log_differences.empty()) << journal::FormatReport(r);
    EXPECT_EQ(Entries().size(), 4u) << "taken over once";
}

TEST_F(Ledger, ALostIndexIsRebuiltAndStillFindsEveryNumber) {
    std::remove((platform.DataFolder() + "vexojournal.idx").c_str());
    platform.WriteDataFile("vexo.ini", Ini("Counter=3"));
    EXPECT_THROW(source->DrawFrom(kStandardRange, "Makro "), Error);
    platform.WriteDataFile("vexojournal.idx", "kaputt");
    EXPECT_THROW(source->DrawFrom(kStandardRange, "Makro "), Error);
    platform.WriteDataFile("vexo.ini", Ini("Counter=4"));
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro ").number, "RE-0004");
}

TEST_F(Ledger, IssuesPastTheIndexSizeKeepFindingEveryNumber) {
    for (int i = 0; i < 600; ++i)
        source->DrawFrom(kStandardRange, "Makro ");  // the table grows past 1024 slots
    platform.WriteDataFile("vexo.ini", Ini("Counter=17"));
    EXPECT_THROW(source->DrawFrom(kStandardRange, "Makro "), Error);
    platform.WriteDataFile("vexo.ini", Ini("Counter=603"));
    EXPECT_THROW(source->DrawFrom(kStandardRange, "Makro "), Error);
    platform.WriteDataFile("vexo.ini", Ini("Counter=604"));
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro ").number, "RE-0604");
}

TEST_F(Ledger, ExportWritesTheTableItsDescriptionAndTheReport) {
    source->Void("RE-0003", "Fehldruck", "vexo");
    testing::TempFolder out;
    ExportResult r = source->Export(out.path() + "/pruefung", ExportPeriod{});
    EXPECT_EQ(r.entries, 4);
    ASSERT_EQ(r.files.size(), 4u);  // and the DTD that index.xml names, beside it
    EXPECT_EQ(files::ReadAll(r.files[3]).value_or(""), journal::kGdpduDtd);
    std::string table = files::ReadAll(r.files[0]).value_or("");
    std::string index = files::ReadAll(r.files[1]).value_or("");
    std::string report = files::ReadAll(r.files[2]).value_or("");
    size_t header = table.find("\r\n") + 2;
    EXPECT_EQ(table.substr(0, header),
              "Folge;Art;Nummer;Zaehler;Bereich;Datum;Uhrzeit;ZeitUTC;Anwendung;Benutzer;"
              "Computer;Grund;Bezug;Pruefsumme\r\n");
    EXPECT_NE(table.find("4;\"storniert\";\"RE-0003\";3;\"Standard\";05.03.2008;14:07:09;"),
              std::string::npos)
        << table;
    for (const char* part :
         {"<DataSet>", "<URL>vexojournal.csv</URL>", "<ANSI/>",
          "<ColumnDelimiter>;</ColumnDelimiter>", "<VariablePrimaryKey>\r\n          <Name>Folge",
          "<Format>DD.MM.YYYY</Format>", "</VariableLength>"})
        EXPECT_NE(index.find(part), std::string::npos) << part;
    EXPECT_NE(index.find("<SkipNumBytes>" + std::to_string(header) + "</SkipNumBytes>"),
              std::string::npos);
    EXPECT_NE(report.find("Kette: unversehrt"), std::string::npos) << report;

    struct Period {
        const char* from;
        const char* to;
        int64_t entries;
    };
    for (const Period& p : {Period{"05.03.2008", "05.03.2008", 4}, Period{"2008-03-06", "", 0},
                            Period{"", "04.03.2008", 0}}) {
        ExportPeriod period;
        if (*p.from) period.from = journal::ParseDay(p.from);
        if (*p.to) period.to = journal::ParseDay(p.to);
        EXPECT_EQ(source->Export(out.path() + "/teil", period).entries, p.entries) << p.from;
    }
    EXPECT_FALSE(journal::ParseDay("31.02.2008"));
    EXPECT_FALSE(journal::ParseDay("5.3.2008"));
}

}  // namespace
}  // namespace vexo
