// E-invoices bound to the files' ledger: the XML's checksum in the chain, the archive beside
// the journal, what may be bound to which number, and what check and export make of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "einvoice_ledger.h"
#include "error.h"
#include "files.h"
#include "journal_check.h"
#include "journal_export.h"
#include "journal_file.h"
#include "number_source.h"
#include "support/archive.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

using testing::Message;
using testing::TestPlatform;

class EInvoiceLedger : public ::testing::Test {
protected:
    TestPlatform platform;
    std::unique_ptr<NumberSource> source = OpenFileNumberSource();

    void SetUp() override {
        for (int i = 0; i < 3; ++i) source->DrawFrom(kStandardRange, "Makro ");  // 0001 to 0003
    }

    Bound Bind(const std::string& number, const std::string& xml, bool replace = false,
               const std::string& reason = "") {
        EInvoiceToBind e;
        e.range = kStandardRange;
        e.number = number;
        e.xml = xml;
        e.json = "{\"BT-3\": \"380\"}";
        e.replace = replace;
        e.reason = reason;
        e.application = "E-Rechnung";
        return source->BindEInvoice(e);
    }

    std::vector<journal::Entry> Entries() {
        return journal::ReadEntries(platform.ReadDataFile("vexojournal.csv"));
    }

    std::string Archive(const std::string& name) {
        return ReadArchivedFile(name).value_or("(fehlt)");
    }
    std::string ArchiveFile() { return files::ReadAll(ArchiveFilePath()).value_or(""); }

    void Tamper(const std::string& name, bool remove = false) {
        testing::ChangeArchived(name, remove);
    }
};

TEST_F(EInvoiceLedger, TheXmlsChecksumStandsInTheChainAndIssuesNoNumber) {
    Bound bound = Bind("0002", "<Invoice>2</Invoice>");
    EXPECT_FALSE(bound.same);
    journal::Entry e = Entries().back();
    EXPECT_EQ(e.kind, journal::Kind::EInvoice);
    EXPECT_EQ(e.number, "0002");
    EXPECT_EQ(e.refers_to, 2);  // the entry that issued it
    EXPECT_EQ(e.file, "0002.xml");
    EXPECT_EQ(e.file_sha256, Sha256Hex("<Invoice>2</Invoice>"));
    EXPECT_EQ(Archive("0002.xml"), "<Invoice>2</Invoice>");
    EXPECT_EQ(Archive("0002.json"), "{\"BT-3\": \"380\"}");

    // No second issue of 0002, no gap, and the counter runs on as before.
    journal::CheckReport report = source->Check();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    EXPECT_EQ(report.issued, 3);
    EXPECT_EQ(report.einvoices, 1);
    EXPECT_TRUE(report.gaps.empty());
    EXPECT_EQ(source->DrawFrom(kStandardRange, "Makro ").number, "0004");
    EXPECT_EQ(Entries().size(), 5u);  // no "Zähler gesetzt" for the e-invoice's counter

    // The checksum is part of the chain: changed in the journal, the check names the entry.
    std::string journal = platform.ReadDataFile("vexojournal.csv");
    size_t at = journal.find(e.file_sha256);
    ASSERT_NE(at, std::string::npos);
    journal[at] = journal[at] == '0' ? '1' : '0';
    platform.WriteDataFile("vexojournal.csv", journal);
    report = source->Check();
    ASSERT_TRUE(report.broken);
    EXPECT_EQ(report.broken->sequence, 4);
}

// The hybrid PDF: archived beside the XML, its name and checksum after the XML's in the chain,
// checked and exported as the XML is.
TEST_F(EInvoiceLedger, TheHybridsChecksumStandsBesideTheXmls) {
    EInvoiceToBind e;
    e.range = kStandardRange;
    e.number = "0002";
    e.xml = "<Invoice>2</Invoice>";
    e.json = "{}";
    e.pdf = std::string("%PDF-1.7\n\x00\xFF hybrid", 20);
    e.application = "E-Rechnung";
    source->BindEInvoice(e);
    journal::Entry entry = Entries().back();
    EXPECT_EQ(entry.file, "0002.xml");
    EXPECT_EQ(entry.pdf_file, "0002.pdf");
    EXPECT_EQ(entry.pdf_sha256, Sha256Hex(*e.pdf));
    EXPECT_EQ(Archive("0002.pdf"), *e.pdf);
    EXPECT_TRUE(source->Check().Passed());

    // Every field that stands only when set reads back as written, the period among them.
    journal::Entry full = entry;
    full.period = "2027";
    // A number drawn for an e-invoice carries its input's checksum, with and without a period.
    journal::Entry drawn = Entries().front();
    drawn.input_sha256 = Sha256Hex("{}");
    journal::Entry drawn_in_period = drawn;
    drawn_in_period.period = "2027-01";
    for (const journal::Entry& written : {entry, full, drawn, drawn_in_period}) {
        std::string line = journal::FileLine(written);
        auto read = journal::ParseFileLine(line.substr(0, line.size() - 2));  // without CR LF
        ASSERT_TRUE(read);
        EXPECT_EQ(journal::CanonicalText(*read), journal::CanonicalText(written));
    }

    // The PDF's checksum is part of the chain.
    std::string journal = platform.ReadDataFile("vexojournal.csv");
    const std::string intact = journal;
    size_t at = journal.find(entry.pdf_sha256);
    ASSERT_NE(at, std::string::npos);
    journal[at] = journal[at] == '0' ? '1' : '0';
    platform.WriteDataFile("vexojournal.csv", journal);
    ASSERT_TRUE(source->Check().broken);
    platform.WriteDataFile("vexojournal.csv", intact);

    // Export: the PDF beside the XML, and its path and checksum in erechnungen.csv.
    journal::ExportFiles out =
        journal::ComposeExport(Entries(), {}, source->Check(), journal::ExportExtrasOf(*source));
    bool exported = false;
    for (const auto& d : out.documents)
        exported |= d.first == "E-Rechnungen/0002.pdf" && d.second == *e.pdf;
    EXPECT_TRUE(exported);
    EXPECT_NE(out.einvoice_table.find("\"E-Rechnungen/0002.pdf\";" + entry.pdf_sha256),
              std::string::npos)
        << out.einvoice_table;

    // XML and PDF both changed: two findings, one e-invoice that differs.
    Tamper("0002.pdf");
    Tamper("0002.xml");
    journal::CheckReport report = source->Check();
    EXPECT_EQ(report.archive_problems.size(), 2u);
    EXPECT_NE(journal::FormatReport(report).find("0 unverändert, 1 abweichend"), std::string::npos)
        << journal::FormatReport(report);
}

TEST_F(EInvoiceLedger, AnArchivedXmlChangedOrRemovedFailsTheCheckByName) {
    Bind("0001", "<Invoice>1</Invoice>");
    Bind("0003", "<Invoice>3</Invoice>");
    const std::string intact = ArchiveFile();
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* what;
    };
    const Case cases[] = {
        {"changed", [&] { Tamper("0003.xml"); }, "wurde geändert"},
        {"removed", [&] { Tamper("0003.xml", true); }, "fehlt im Archiv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(files::ReplaceAtomically(ArchiveFilePath(), intact));
        ASSERT_TRUE(source->Check().Passed());
        c.damage();
        journal::CheckReport report = source->Check();
        EXPECT_FALSE(report.Passed());
        EXPECT_FALSE(report.broken);  // the journal itself is intact
        ASSERT_EQ(report.archive_problems.size(), 1u) << journal::FormatReport(report);
        EXPECT_EQ(report.archive_problems[0].number, "0003");
        EXPECT_EQ(report.archive_problems[0].file, "0003.xml");
        std::string text = journal::FormatReport(report);
        EXPECT_NE(text.find("0003 (0003.xml, Eintrag 5): " + std::string(c.what)),
                  std::string::npos)
            << text;
        EXPECT_NE(journal::FormatReportCsv(report).find("E-Rechnung weicht ab;5;"),
                  std::string::npos);
    }
}

// Earlier versions archived each file on its own in the folder: such an archive, and one that
// holds both forms, verifies, reads and exports as before, and a change to a file is found.
TEST_F(EInvoiceLedger, ArchivesOfEarlierVersionsKeepVerifyingAndExporting) {
    Bind("0001", "<Invoice>1</Invoice>");
    Bind("0002", "<Invoice>2</Invoice>");
    // The form an earlier version left: the same entries, each archived file on its own.
    const std::string bytes = ArchiveFile();
    for (const auto& [name, content] : ArchiveRecords(bytes))
        platform.WriteDataFile(std::string(kArchiveFolderName) + "/" + name, std::string(content));
    std::filesystem::remove(ArchiveFilePath());
    journal::CheckReport report = source->Check();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    EXPECT_EQ(report.einvoices, 2);
    Bind("0003", "<Invoice>3</Invoice>");  // then this version's archive file beside them
    for (const char* name : {"0001.xml", "0002.json", "0003.xml"})
        EXPECT_NE(Archive(name), "(fehlt)") << name;
    report = source->Check();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);

    testing::TempFolder out;
    source->Export(out.path(), {});
    EXPECT_EQ(files::ReadAll(out.path() + "/E-Rechnungen/0001.xml").value_or("(fehlt)"),
              "<Invoice>1</Invoice>");
    EXPECT_EQ(files::ReadAll(out.path() + "/E-Rechnungen/0003.xml").value_or("(fehlt)"),
              "<Invoice>3</Invoice>");

    platform.WriteDataFile("E-Rechnungen/0001.xml", "<Invoice>10</Invoice>");
    report = source->Check();
    ASSERT_EQ(report.archive_problems.size(), 1u) << journal::FormatReport(report);
    EXPECT_EQ(report.archive_problems[0].file, "0001.xml");
    EXPECT_NE(report.archive_problems[0].what.find("wurde geändert"), std::string::npos);
}

// A crash while appending tears the archive's last record: it is not read, and the next
// append cuts it off, so that every record after it stands whole.
TEST_F(EInvoiceLedger, ATornRecordAtTheArchivesEndIsCutOffByTheNextAppend) {
    Bind("0001", "<Invoice>1</Invoice>");
    source->DrawFrom(kStandardRange, "Makro ");  // 0004
    struct Case {
        const char* number;
        size_t torn_after;  // bytes of the record that reached the disk; from its end when < 0
        bool from_end;
    };
    const Case cases[] = {{"0002", 5, false}, {"0003", 12, true}, {"0004", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string name = std::string(c.number) + ".xml";
        const std::string xml = "<Invoice>" + std::string(c.number) + "</Invoice>";
        const std::string whole = ArchiveFile();
        ASSERT_TRUE(AppendToArchive({{name, xml}}));
        const std::string appended = ArchiveFile();
        const size_t cut =
            c.from_end ? appended.size() - c.torn_after : whole.size() + c.torn_after;
        ASSERT_TRUE(files::ReplaceAtomically(ArchiveFilePath(), appended.substr(0, cut)));
        EXPECT_EQ(ArchiveRecords(ArchiveFile()).count(name), 0u);
        EXPECT_EQ(Archive(name), "(fehlt)");
        EXPECT_EQ(Archive("0001.xml"), "<Invoice>1</Invoice>");

        EXPECT_FALSE(Bind(c.number, xml).same);
        EXPECT_EQ(ArchiveFile().substr(0, whole.size()), whole);
        EXPECT_EQ(Archive(name), xml);
        journal::CheckReport report = source->Check();
        EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    }
}

// Each refusal changes nothing: journal, archive and settings stay as they were.
TEST_F(EInvoiceLedger, WhatMayNotBeBoundIsRefusedAndChangesNothing) {
    Bind("0001", "<Invoice>1</Invoice>");
    source->Void("0003", "Fehldruck", "vexo");
    struct Case {
        const char* number;
        const char* xml;
        bool replace;
        const char* reason;
        const char* refusal;
    };
    const Case cases[] = {
        {"0009", "<Invoice>9</Invoice>", false, "",
         "Die Nummer 0009 wurde im Nummernbereich \"Standard\" nie vergeben."},
        {"0003", "<Invoice>3</Invoice>", false, "",
         "Die Nummer 0003 wurde am 2008-03-05 14:07:09 storniert"},
        {"0001", "<Invoice>1b</Invoice>", false, "",
         "Die Nummer 0001 trägt bereits die E-Rechnung 0001.xml"},
        {"0001", "<Invoice>1b</Invoice>", true, " ", "Bitte geben Sie mit --grund an"},
    };
    const std::string journal = platform.ReadDataFile("vexojournal.csv");
    const std::string ini = platform.ReadDataFile("vexo.ini");
    const std::string archive = ArchiveFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        std::string message = Message([&] { Bind(c.number, c.xml, c.replace, c.reason); });
        EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
        EXPECT_NE(message.find("Es wurde nichts geschrieben und nichts vergeben."),
                  std::string::npos);
        EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), journal);
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini);
        EXPECT_EQ(ArchiveFile(), archive);
    }
}

TEST_F(EInvoiceLedger, TheSameXmlAgainRecordsNothingAReplacementKeepsBoth) {
    Bound first = Bind("0001", "<Invoice>1</Invoice>");
    size_t entries = Entries().size();
    Bound again = Bind("0001", "<Invoice>1</Invoice>");
    EXPECT_TRUE(again.same);
    EXPECT_EQ(again.entry.sequence, first.entry.sequence);
    EXPECT_EQ(Entries().size(), entries);

    Bound replaced = Bind("0001", "<Invoice>1b</Invoice>", true, "Anschrift berichtigt");
    EXPECT_FALSE(replaced.same);
    EXPECT_EQ(replaced.entry.file, "0001 (2).xml");
    EXPECT_EQ(replaced.entry.reason, "Anschrift berichtigt");
    EXPECT_EQ(replaced.entry.refers_to, 1);
    EXPECT_EQ(Archive("0001.xml"), "<Invoice>1</Invoice>");
    EXPECT_EQ(Archive("0001 (2).xml"), "<Invoice>1b</Invoice>");
    NumberRecord record = source->LookUpNumber(kStandardRange, "0001");
    ASSERT_EQ(record.einvoices.size(), 2u);
    EXPECT_EQ(record.einvoices[1].file_sha256, Sha256Hex("<Invoice>1b</Invoice>"));
    journal::CheckReport report = source->Check();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    EXPECT_EQ(report.einvoices, 2);
    EXPECT_TRUE(report.duplicates.empty());
}

// A credit note is known by its entry alone: the first e-invoice of its own number, whose
// reason begins with the note of the number it cancels, and only that number.
TEST(CreditNoteEntry, IsTheFirstEInvoiceOfItsNumberNamingTheCancelledOne) {
    struct Case {
        const char* what;
        journal::Kind kind;
        const char* file;
        std::string reason;
        bool cancels_re_1;
    } cases[] = {
        {"with a reason", journal::Kind::EInvoice, "GS-1.xml", CreditNoteNote("RE-1", "Fehler"),
         true},
        {"without one", journal::Kind::EInvoice, "GS-1.xml", CreditNoteNote("RE-1", "") + " (x)",
         true},
        {"the note alone", journal::Kind::EInvoice, "GS-1.xml", CreditNoteNote("RE-1", ""), true},
        {"of a longer number", journal::Kind::EInvoice, "GS-1.xml", CreditNoteNote("RE-12", ""),
         false},
        {"a replacement's reason", journal::Kind::EInvoice, "GS-1 (2).xml",
         CreditNoteNote("RE-1", ""), false},
        {"a void's reason", journal::Kind::Voided, "", CreditNoteNote("RE-1", ""), false},
    };
    for (const Case& c : cases) {
        journal::Entry e;
        e.kind = c.kind;
        e.number = "GS-1";
        e.file = c.file;
        e.reason = c.reason;
        EXPECT_EQ(CancelsNumber(e, "RE-1"), c.cancels_re_1) << c.what;
        EXPECT_EQ(CreditNoteAmong({e}, "RE-1").has_value(), c.cancels_re_1) << c.what;
    }
}

TEST_F(EInvoiceLedger, VoidingANumberWithAnEInvoiceIsRefusedWithWhatToType) {
    Bind("0002", "<Invoice>2</Invoice>");
    const std::string journal = platform.ReadDataFile("vexojournal.csv");
    std::string message = Message([&] { source->Void("0002", "Fehler", "vexo"); });
    EXPECT_NE(message.find("Die Nummer 0002 trägt eine E-Rechnung"), std::string::npos) << message;
    EXPECT_NE(message.find("vexo erechnung --storno 0002"), std::string::npos) << message;
    EXPECT_EQ(platform.ReadDataFile("vexojournal.csv"), journal);
    EXPECT_EQ(Message([&] { source->Void("0001", "Fehldruck", "vexo"); }), "(kein Fehler)");
}

TEST_F(EInvoiceLedger, TheExportCarriesTheXmlsTheDtdAndTheBusinessAsSupplier) {
    Bind("0001", "<Invoice>1</Invoice>");
    testing::TempFolder out;
    auto read = [&](const std::string& name) {
        return files::ReadAll(out.path() + "/" + name).value_or("(fehlt)");
    };
    // Without seller settings: who and where exported, as before.
    source->Export(out.path(), {});
    EXPECT_NE(read("index.xml").find("<Name>buchhaltung</Name>"), std::string::npos);

    source->SaveSellerTerms({{"BT-27", "Muster & Söhne GmbH"}, {"BT-37", "Berlin"}});
    ExportResult result = source->Export(out.path(), {});
    std::string index = read("index.xml");
    EXPECT_NE(index.find("<DataSupplier>\r\n    <Name>Muster &amp; Söhne GmbH</Name>\r\n    "
                         "<Location>Berlin</Location>"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("<URL>erechnungen.csv</URL>"), std::string::npos);
    EXPECT_EQ(read("E-Rechnungen/0001.xml"), "<Invoice>1</Invoice>");
    std::string table = read("erechnungen.csv");
    EXPECT_NE(table.find("4;\"0001\";1;05.03.2008;\"E-Rechnungen/0001.xml\";" +
                         Sha256Hex("<Invoice>1</Invoice>") + ";\"\""),
              std::string::npos)
        << table;
    EXPECT_EQ(read(journal::kExportDtd), journal::kGdpduDtd);
    EXPECT_EQ(result.files.size(), 6u);
    // index.xml is valid by the DTD beside it, as an auditor's import reads it.
    if (std::system("xmllint --version > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout --valid '" + out.path() + "/index.xml'").c_str()),
                  0);
    }
}

TEST_F(EInvoiceLedger, TheSellerSettingsAreTheirOwnSectionOfVexoIni) {
    source->SaveSellerTerms({{"BT-27", "Muster GmbH"}, {"BT-31", "DE123456789"}});
    source->SaveSellerTerms({{"BT-31", ""}});  // empty: removed
    EXPECT_EQ(source->ReadSellerTerms(), (SellerTerms{{"BT-27", "Muster GmbH"}}));
    EXPECT_NE(platform.ReadDataFile("vexo.ini").find("[Rechnungssteller]\r\nBT-27=Muster GmbH\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace vexo
