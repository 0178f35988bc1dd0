// "E-Rechnung (PDF)" with the real invoice model, the PDF engine and the files' ledger: the
// host's own export (a PDF/A that LibreOffice made at test time stands for Word's) becomes
// <number>.pdf beside <number>.xml, archived and recorded with its SHA-256; a plain export
// (Excel without Office's PDF/A policy) is refused before any number is drawn.
#include <cstdlib>
#include <filesystem>

#include "einvoice_fixture.h"
#include "einvoice_ledger.h"
#include "einvoice_messages.h"
#include "files.h"
#include "journal_check.h"
#include "module_fixture.h"
#include "number_source.h"
#include "pdf.h"
#include "sha256.h"
#include "support/archive.h"

namespace vexo::testing {
namespace {

namespace fs = std::filesystem;

using Strings = std::vector<std::string>;

constexpr char kFirstName[] = "RE-2008_03-0017";  // the file name of kNumber

#ifdef VEXO_PDF_INPUTS
class EInvoicePdfTest : public ModuleTest {
protected:
    void SetUp() override {
        pdf_a = Read(fs::path(VEXO_PDF_INPUTS) / "lo-pdfa2b.pdf");
        plain = Read(fs::path(VEXO_PDF_INPUTS) / "plain.pdf");
        ASSERT_FALSE(pdf_a.empty() || plain.empty()) << "the inputs of make-inputs";
        folder = fs::temp_directory_path() /
                 ("vexo-einvoice-pdf-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A fresh host of `kind` with the filled invoice, exporting as the fake Office does.
    void Open(TadxOfficeHostApp kind, const std::string& settings = "") {
        platform.WriteDataFile("vexo.ini", std::string(kSettings) + SellerSettingsIni() + settings);
        host = FakeOfficeHost();
        host.version = "12.0";
        host.document_folder = folder.u8string();
        host.pdf_a = pdf_a;
        host.plain_pdf = plain;
        host.excel = kind == ohaExcel;
        if (kind == ohaExcel)
            FillWorkbook(host);
        else
            FillDocument(host, false);
        platform.messages.clear();
        Start(kind);
    }
    static std::string Read(const fs::path& path) {
        std::string bytes;
        files::ReadAll(path.u8string(), bytes);
        return bytes;
    }
    std::string Out(const std::string& name) const { return (folder / name).u8string(); }
    bool ExportGone() const {
        return !files::Exists(DataFolder() + "E-Rechnung-Export Word.pdf") &&
               !files::Exists(DataFolder() + "E-Rechnung-Export Excel.pdf");
    }
    static std::string DataFolder() { return GetDataFolder(); }

    std::string pdf_a, plain;
    fs::path folder;
};

// Word: the hybrid beside the XML, the XML inside it byte for byte the archived one, its hash
// in the journal's chain; again the same files and nothing recorded; a changed or missing
// archived PDF fails the check by its name.
TEST_F(EInvoicePdfTest, WordsPdfABecomesTheRecordedHybrid) {
    Open(ohaWord, "[E-Rechnung]\r\nProfil=zugferd\r\n");
    module->RibbonButtonClick(0, 2);  // "E-Rechnung (PDF)"
    ASSERT_TRUE(ui.errors.empty()) << ui.errors[0];
    const std::string pdf_path = Out(std::string(kFirstName) + ".pdf");
    const std::string xml_path = Out(std::string(kFirstName) + ".xml");
    ASSERT_EQ(platform.messages, Strings({"Die E-Rechnung ist als PDF/A-3 gespeichert:\r\n" +
                                          pdf_path + "\r\n" + xml_path}));
    EXPECT_EQ(host.properties["VexoCounter"], kNumber);
    EXPECT_EQ(Counter(), 18);
    EXPECT_TRUE(ExportGone());

    const std::string hybrid = Read(pdf_path);
    const std::string archived_xml = testing::Archived("RE-2008_03-0017.xml");
    EXPECT_EQ(pdf::ExtractInvoice(hybrid), archived_xml);
    EXPECT_EQ(Read(xml_path), archived_xml);
    EXPECT_EQ(testing::Archived("RE-2008_03-0017.pdf"), hybrid);
    const std::string journal = platform.ReadDataFile("vexojournal.csv");
    EXPECT_NE(journal.find("\"RE-2008_03-0017.pdf\";" + Sha256Hex(hybrid) + ";"), std::string::npos)
        << journal;
    auto report = OpenNumberSource()->Check();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    EXPECT_EQ(report.einvoices, 1);

    // Again: the PDF on record, not a new export of another moment.
    module->RibbonButtonClick(0, 2);
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(platform.messages[1],
              "Die E-Rechnung ist unverändert und wurde erneut gespeichert:\r\n" + pdf_path +
                  "\r\n" + xml_path);
    EXPECT_EQ(Read(pdf_path), hybrid);
    EXPECT_EQ(OpenNumberSource()->Check().einvoices, 1);

#ifdef VEXO_PDFA3_CHECK
    const std::string log = Out("pdfa3-check.log");
    EXPECT_EQ(
        std::system(
            (std::string(VEXO_PDFA3_CHECK) + " '" + pdf_path + "' > '" + log + "' 2>&1").c_str()),
        0)
        << Read(log);
#endif

    for (const char* spoil : {"changed", "missing"}) {
        testing::ChangeArchived("RE-2008_03-0017.pdf", std::string(spoil) == "missing");
        report = OpenNumberSource()->Check();
        EXPECT_FALSE(report.Passed()) << spoil;
        ASSERT_EQ(report.archive_problems.size(), 1u) << spoil;
        EXPECT_EQ(report.archive_problems[0].file, "RE-2008_03-0017.pdf");
        EXPECT_NE(journal::FormatReport(report).find(
                      std::string("RE-2008/03-0017 (RE-2008_03-0017.pdf, Eintrag 2): ") +
                      (std::string(spoil) == "changed" ? "wurde geändert" : "fehlt im Archiv")),
                  std::string::npos)
            << journal::FormatReport(report);
    }
}

// Excel without the policy: refused in German with how to switch it on, nothing drawn or
// written; with it, the next number is the one the refusal left, and the plain "E-Rechnung"
// writes the hybrid where the seller settings say so.
TEST_F(EInvoicePdfTest, ExcelNeedsOfficesPdfAPolicy) {
    Open(ohaExcel);
    module->CommandBarButtonClick(7);  // "E-Rechnung (PDF)..."
    ASSERT_TRUE(ui.errors.empty()) << ui.errors[0];
    ASSERT_EQ(platform.messages, Strings{messages::kExcelNotPdfA});
    for (const char* named : {"UseISO19005-1", "Common\\FixedFormat", "PDFA=1"})
        EXPECT_NE(platform.messages[0].find(named), std::string::npos) << named;
    EXPECT_EQ(Counter(), 17);
    EXPECT_TRUE(host.properties.count("VexoCounter") == 0);
    EXPECT_FALSE(platform.DataFileExists("vexojournal.csv") &&
                 OpenNumberSource()->Check().entries > 0);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(ExportGone());

    Open(ohaExcel, "[E-Rechnung]\r\nPDF=1\r\n");
    host.pdfa_policy = true;
    module->CommandBarButtonClick(6);  // the plain "E-Rechnung...", set to write the hybrid
    ASSERT_TRUE(ui.errors.empty()) << ui.errors[0];
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].rfind("Die E-Rechnung ist als PDF/A-3 gespeichert:", 0), 0u);
    EXPECT_EQ(host.properties["VexoCounter"], kNumber);
    EXPECT_EQ(Counter(), 18);
    // Exported twice: once checked before the number was drawn, once with the number in it.
    EXPECT_EQ(host.exports, 2);
    EXPECT_TRUE(fs::exists(folder / (std::string(kFirstName) + ".pdf")));
    auto report = OpenNumberSource()->Check();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    EXPECT_EQ(report.entries, 2);  // "vergeben" and "E-Rechnung"
}

// An export that cannot carry the invoice, or an export that fails, ends the click before a
// number is drawn: the refusal or the host's failure shown, nothing written or recorded.
TEST_F(EInvoicePdfTest, AnExportThatCannotBeUsedDrawsNoNumber) {
    struct Case {
        const char* name;
        std::function<void(FakeOfficeHost&)> spoil;
        std::string shown;  // the start of the message or error box
        bool error_box;
    };
    const Case cases[] = {
        {"Truncated", [](FakeOfficeHost& h) { h.pdf_a.resize(h.pdf_a.size() / 2); },
         "Die E-Rechnung wurde nicht geschrieben:\r\nDie PDF-Datei ist beschädigt", false},
        {"ExportFails", [](FakeOfficeHost& h) { h.failing = {"ExportPdf"}; },
         "Vexo Add-In error: the add-in has fired an exception.\r\nExportPdf ist fehlgeschlagen",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(ohaWord);
        ui.errors.clear();
        c.spoil(host);
        module->CommandBarButtonClick(7);
        const Strings& shown = c.error_box ? ui.errors : platform.messages;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(c.shown, 0), 0u) << shown[0];
        EXPECT_EQ(Counter(), 17);
        EXPECT_EQ(host.properties.count("VexoCounter"), 0u);
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_TRUE(ExportGone());
    }
}

// A number whose XML is on record gets its PDF as a second entry of the same XML, with the
// reason that says so; the check holds both.
TEST_F(EInvoicePdfTest, APdfLaterJoinsTheXmlOnRecord) {
    Open(ohaWord);
    module->CommandBarButtonClick(6);  // XML alone
    module->CommandBarButtonClick(7);
    ASSERT_TRUE(ui.errors.empty()) << ui.errors[0];
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(host.exports, 1);  // numbered already: one export
    EXPECT_EQ(testing::Archived("RE-2008_03-0017 (2).xml"),
              testing::Archived("RE-2008_03-0017.xml"));
    EXPECT_EQ(testing::Archived("RE-2008_03-0017 (2).pdf"),
              Read(Out(std::string(kFirstName) + ".pdf")));
    EXPECT_NE(platform.ReadDataFile("vexojournal.csv").find(ToAnsi(kPdfAddedReason)),
              std::string::npos);
    auto report = OpenNumberSource()->Check();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    EXPECT_EQ(report.einvoices, 2);
}
#endif

}  // namespace
}  // namespace vexo::testing
