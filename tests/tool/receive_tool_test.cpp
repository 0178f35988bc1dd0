// "vexo eingang" as a user types it: received e-invoices judged, archived once as they came,
// verified by "vexo check", carried by "vexo export"; hostile input refused with nothing kept;
// a hybrid PDF read like its XML; the page as a browser prints it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "files.h"
#include "pdf/pdf.h"
#include "sha256.h"
#include "support/process.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

const std::string kSuite = std::string(VEXO_EINVOICE_DIR) + "/testsuite/business-cases/standard/";
const std::string kUbl = kSuite + "01.01a-INVOICE_ubl.xml";
const std::string kCii = kSuite + "01.01a-INVOICE_uncefact.xml";

std::string Read(const std::string& path) {
    return files::ReadAll(path).value_or("(fehlt: " + path + ")");
}

// `text` with its first `from` replaced by `to`; the test fails when it is not there.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class ReceiveTool : public ::testing::Test {
protected:
    testing::TestPlatform platform;
    testing::TempFolder work;
    std::string exe = testing::SiblingProgram("vexo");

    // A PC where nothing was done yet: no data folder, looked at without making it.
    std::string app_data = work.path() + "/Neu";
    std::string DataFolder() const { return app_data + "/Ostrak/Vexo"; }

    testing::RunResult Vexo(std::vector<std::string> args) {
        args.insert(args.begin(), {exe, "--utf8", "--app-data", app_data});
        return testing::Run(args);
    }

    std::string Input(const std::string& name, const std::string& bytes) {
        std::string path = work.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Every file of the data folder with its bytes (none when there is no folder).
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        if (!fs::exists(DataFolder())) return files;
        for (const auto& f : fs::recursive_directory_iterator(DataFolder()))
            if (f.is_regular_file() && f.path().filename() != "vexo.lock")
                files[f.path().string()] = Read(f.path().string());
        return files;
    }

    std::string Archived(const std::string& name) const {
        return Read(DataFolder() + "/Eingang/" + name);
    }
};

TEST_F(ReceiveTool, ArchivesOnceVerifiesAndExportsWhatWasReceived) {
    // A first invoice: archived byte for byte under the entry that records it.
    auto first = Vexo({"eingang", kUbl});
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("Archiviert als Eingang/000001 123456XX.xml (Journal, Eintrag 1).\n"),
              std::string::npos)
        << first.out;
    EXPECT_EQ(Archived("000001 123456XX.xml"), Read(kUbl));
    const std::string journal = FromAnsi(Read(DataFolder() + "/vexojournal.csv"));
    EXPECT_NE(journal.find(";\"Eingang\";\"123456XX\";0;\"\";"), std::string::npos) << journal;
    EXPECT_NE(journal.find("Absender: [Seller name] | Datum: 2016-04-04 | Betrag: 336.9 | "
                           "Währung: EUR"),
              std::string::npos)
        << journal;

    // The same bytes again: nothing written, the earlier entry named, status 0.
    auto before = Snapshot();
    auto again = Vexo({"eingang", kUbl});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_NE(again.out.find("bereits am "), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("(Journal, Eintrag 1, 000001 123456XX.xml). Es wurde nichts "
                             "geschrieben."),
              std::string::npos)
        << again.out;
    EXPECT_EQ(Snapshot(), before);

    // The same sender and number in other bytes (the same invoice as CII): archived, with a
    // warning that names the earlier entry.
    auto other = Vexo({"eingang", kCii});
    EXPECT_EQ(other.exit_code, 0) << other.err;
    EXPECT_NE(other.out.find("Warnung: Von [Seller name] liegt die Rechnung 123456XX schon mit "
                             "anderem Inhalt vor"),
              std::string::npos)
        << other.out;
    EXPECT_NE(other.out.find("Journal, Eintrag 1, 000001 123456XX.xml"), std::string::npos);
    EXPECT_EQ(Archived("000002 123456XX.xml"), Read(kCii));

    // A faulty one is kept too, with its verdict; status 1.
    const std::string faulty_bytes =
        Replaced(Read(kCii), "<ram:GrandTotalAmount>336.9<", "<ram:GrandTotalAmount>336.91<");
    auto faulty = Vexo({"eingang", Input("falsch.xml", faulty_bytes)});
    EXPECT_EQ(faulty.exit_code, 1) << faulty.out;
    EXPECT_EQ(Archived("000003 123456XX.xml"), faulty_bytes);

    auto list = Vexo({"eingang", "--liste", "--csv"});
    ASSERT_EQ(list.exit_code, 0) << list.err;
    EXPECT_NE(list.out.find("\"[Seller name]\";\"123456XX\";\"2016-04-04\";\"336.9 EUR\";"
                            "\"E-Rechnung ohne Fehler\";\"Eingang/000001 123456XX.xml\""),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("\"336.91 EUR\";\"Geschäftsregelfehler (2)\""), std::string::npos)
        << list.out;
    auto nothing_yet = Vexo({"eingang", "--liste", "--bis", "01.01.2000"});
    EXPECT_EQ(nothing_yet.out,
              "Es ist keine eingegangene E-Rechnung archiviert in diesem Zeitraum.\n");

    // vexo check: the originals as recorded, counted apart from the numbers issued.
    auto check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 0) << check.out;
    EXPECT_NE(check.out.find("Einträge: 3 (vergeben 0, storniert 0, nicht eingefügt 0, Zähler "
                             "gesetzt 0, Eingang 3)"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("Archiv der eingegangenen E-Rechnungen: 3 unverändert, 0 abweichend"),
              std::string::npos)
        << check.out;

    // vexo export: each original with its table, described in index.xml.
    const std::string exported = work.path() + "/pruefung";
    auto export_run = Vexo({"export", exported});
    ASSERT_EQ(export_run.exit_code, 0) << export_run.err;
    EXPECT_EQ(Read(exported + "/Eingang/000002 123456XX.xml"), Read(kCii));
    EXPECT_EQ(Read(exported + "/Eingang/000003 123456XX.xml"), faulty_bytes);
    const std::string table = Read(exported + "/eingang.csv");
    EXPECT_NE(table.find("\"Eingang/000003 123456XX.xml\";" + Sha256Hex(faulty_bytes)),
              std::string::npos)
        << table;
    const std::string index = Read(exported + "/index.xml");
    EXPECT_NE(index.find("<URL>eingang.csv</URL>"), std::string::npos) << index;

    // One changed byte and one missing file: named by the check, which fails.
    std::string changed = Archived("000001 123456XX.xml");
    changed[changed.size() / 2] ^= 1;
    std::ofstream(DataFolder() + "/Eingang/000001 123456XX.xml", std::ios::binary) << changed;
    fs::remove(DataFolder() + "/Eingang/000002 123456XX.xml");
    auto broken = Vexo({"check"});
    EXPECT_EQ(broken.exit_code, 1) << broken.out;
    EXPECT_NE(broken.out.find("Archiv der eingegangenen E-Rechnungen: 1 unverändert, 2 abweichend"),
              std::string::npos)
        << broken.out;
    EXPECT_NE(
        broken.out.find("123456XX (000001 123456XX.xml, Eintrag 1): wurde geändert (SHA-256 "),
        std::string::npos)
        << broken.out;
    EXPECT_NE(broken.out.find("123456XX (000002 123456XX.xml, Eintrag 2): fehlt im Archiv"),
              std::string::npos)
        << broken.out;
}

TEST_F(ReceiveTool, CheckingOnlyWritesNothingAndMakesNoDataFolder) {
    const std::string json = work.path() + "/rechnung.json";
    auto r = Vexo({"eingang", kCii, "--pruefen", "--json", json});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(fs::exists(DataFolder()));
    // FILE.json carries the terms as read, CII's dates as EN 16931 writes them.
    const std::string written = Read(json);
    for (const char* expected : {"\"BT-2\": \"2016-04-04\"", "\"BT-27\": \"[Seller name]\"",
                                 "\"BT-84\": \"DE79000000001234567890\""})
        EXPECT_NE(written.find(expected), std::string::npos) << expected << "\n" << written;
}

// The verdict of one file: the official rules' accept or reject, the rule ids as they name
// them, the verdict's class; the file is archived whatever its verdict.
TEST_F(ReceiveTool, JudgesAsTheOfficialRulesAndKeepsWhatWasReceived) {
    const std::string cii = Read(kCii);
    struct Case {
        const char* what;
        std::string bytes;
        int status;
        std::string finding;  // a line of the output that begins so; empty: none
        std::string verdict;  // the last line begins so
    };
    const Case cases[] = {
        {"an official instance", cii, 0, "", "Ergebnis: E-Rechnung ohne Fehler; Profil: XRechnung"},
        {"the total with VAT a cent off",
         Replaced(cii, "<ram:GrandTotalAmount>336.9<", "<ram:GrandTotalAmount>336.91<"), 1,
         "Fehler BR-CO-16 BT-115 Fälliger Zahlungsbetrag: gefunden \"336.9\"; erwartet: Der "
         "fällige Betrag (BT-115) muss gleich dem Gesamtbetrag mit Umsatzsteuer (BT-112) minus "
         "dem bereits gezahlten Betrag (BT-113) plus dem Rundungsbetrag (BT-114) sein. (Zeile ",
         "Ergebnis: Geschäftsregelfehler (2)"},
        {"a rule of the syntax binding, in German",
         Replaced(cii, "<rsm:ExchangedDocumentContext>",
                  "<rsm:ExchangedDocumentContext><ram:TestIndicator><udt:Indicator>false</"
                  "udt:Indicator></ram:TestIndicator>"),
         0, "Warnung CII-SR-002: erwartet: Element „TestIndicator“ soll nicht vorhanden sein.",
         "Ergebnis: E-Rechnung ohne Fehler"},
        {"an xsi:type naming the declared type, as the official schema check accepts it",
         Replaced(cii, "<ram:ID>123456XX</ram:ID>",
                  "<ram:ID xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xsi:type=\"udt:IDType\">123456XX</ram:ID>"),
         0, "", "Ergebnis: E-Rechnung ohne Fehler"},
        {"an element the schema does not know",
         Replaced(cii, "<ram:TypeCode>380</ram:TypeCode>",
                  "<ram:TypeCode>380</ram:TypeCode><ram:Unbekannt>1</ram:Unbekannt>"),
         1, "Fehler XSD: ", "Ergebnis: Formatfehler – keine E-Rechnung"},
        {"a ZUGFeRD MINIMUM specification identifier",
         Replaced(cii, "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0",
                  "urn:factur-x.eu:1p0:minimum"),
         1, "", "Ergebnis: keine E-Rechnung nach § 14 UStG"},
        {"no tax number and no VAT id of the seller",
         std::regex_replace(cii,
                            std::regex("<ram:SpecifiedTaxRegistration>\\s*<ram:ID schemeID=\"VA\">"
                                       "DE 123456789</ram:ID>\\s*</ram:SpecifiedTaxRegistration>"),
                            ""),
         1, "Warnung UStG-14-4-2 BT-31 ", "Ergebnis: "},
    };
    int archived = 0;
    for (const Case& c : cases) {
        auto r = Vexo({"eingang", Input("eingang.xml", c.bytes)});
        EXPECT_EQ(r.exit_code, c.status) << c.what << "\n" << r.out << r.err;
        std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        EXPECT_EQ(last.rfind(c.verdict, 0), 0u) << c.what << "\n" << r.out;
        if (!c.finding.empty()) {
            EXPECT_NE(r.out.find("\n" + c.finding), std::string::npos) << c.what << "\n" << r.out;
        }
        EXPECT_NE(r.out.find("Archiviert als Eingang/00000" + std::to_string(++archived)),
                  std::string::npos)
            << c.what << "\n"
            << r.out;
    }
}

// Input that cannot be an invoice: refused with status 1, a German message, nothing archived
// and no data folder; an entity's file content appears nowhere.
TEST_F(ReceiveTool, RefusesHostileInputAndKeepsNothing) {
    const std::string secret = "GEHEIM-" + std::to_string(std::rand() % 100000 + 100000);
    const std::string secret_file = Input("geheim.txt", secret);
    const std::string root =
        "<rsm:CrossIndustryInvoice "
        "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\">";
    const std::string end = "</rsm:CrossIndustryInvoice>";
    std::string laughs = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            std::string s;
            for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";";
            return s;
        }() + "\">";
    laughs += "]>";
    std::string nested = root;
    for (int i = 0; i < 100000; ++i) nested += "<a>";
    for (int i = 0; i < 100000; ++i) nested += "</a>";
    nested += end;
    std::string invalid_utf8 = Read(kCii);
    invalid_utf8.replace(invalid_utf8.find("[Seller name]"), 1, "\xC3\x28");
    // A PDF whose cross-reference section names itself as the one before.
    std::string cyclic =
        "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type "
        "/Pages /Kids [] /Count 0 >>\nendobj\n";
    const size_t xref = cyclic.size();
    char table[160];
    std::snprintf(table, sizeof table,
                  "xref\n0 3\n0000000000 65535 f \n%010d 00000 n \n%010d 00000 n \n", 9,
                  static_cast<int>(cyclic.find("2 0 obj")));
    cyclic += table;
    cyclic += "trailer\n<< /Size 3 /Root 1 0 R /Prev " + std::to_string(xref) + " >>\nstartxref\n" +
              std::to_string(xref) + "\n%%EOF\n";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"an external entity naming a local file",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE rsm:CrossIndustryInvoice [<!ENTITY x SYSTEM "
         "\"file://" +
             secret_file + "\">]>\n" + root + "&x;" + end},
        {"an entity bomb", laughs + root + "&l9;" + end},
        {"a DTD without entities", "<!DOCTYPE rsm:CrossIndustryInvoice>\n" + Read(kCii)},
        {"100,000 nested elements", nested},
        {"a text node of 50 MB", root + std::string(50u << 20, 'x') + end},
        {"invalid UTF-8", invalid_utf8},
        {"an empty file", ""},
        {"XML of another kind", "<Bestellung/>"},
        {"an encrypted PDF", Read(std::string(VEXO_PDF_INPUTS) + "/encrypted.pdf")},
        {"a PDF without an invoice", Read(std::string(VEXO_PDF_INPUTS) + "/lo-pdfa2b.pdf")},
        {"a cyclic chain of cross-reference sections", cyclic},
    };
    for (const Case& c : cases) {
        auto r = Vexo({"eingang", Input("feindlich", c.bytes)});
        EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.out << r.err;
        EXPECT_EQ(r.err.rfind("vexo: ", 0), 0u) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find("Es wurde nichts archiviert."), std::string::npos) << c.what << r.err;
        EXPECT_EQ((r.out + r.err).find(secret), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(DataFolder())) << c.what;
    }
}

// A hybrid PDF made now (an official XML embedded into LibreOffice's PDF/A) reads and judges as
// its XML; the PDF itself is what is archived.
TEST_F(ReceiveTool, ReadsAHybridPdfAsItsXml) {
    for (const std::string& xml_path : {kCii, kSuite + "02.01a-INVOICE_uncefact.xml"}) {
        pdf::EmbedRequest request;
        request.xml = Read(xml_path);
        request.file_name = pdf::kXRechnungFileName;
        request.conformance_level = pdf::kLevelXRechnung;
        const std::string hybrid =
            pdf::EmbedInvoice(Read(std::string(VEXO_PDF_INPUTS) + "/lo-pdfa2b.pdf"), request);
        auto from_xml = Vexo({"eingang", xml_path, "--pruefen"});
        auto from_pdf = Vexo({"eingang", Input("hybrid.pdf", hybrid)});
        EXPECT_EQ(from_pdf.exit_code, from_xml.exit_code) << from_pdf.err;
        // The same lines but the first (the kind of input) and the archive's.
        auto body = [](std::string text) {
            text = text.substr(text.find('\n') + 1);
            return std::regex_replace(text, std::regex("Archiviert als [^\n]*\n"), "");
        };
        EXPECT_EQ(body(from_pdf.out), body(from_xml.out));
        EXPECT_EQ(from_pdf.out.rfind("UN/CEFACT CII aus einer hybriden PDF-Datei\n", 0), 0u)
            << from_pdf.out;
        std::smatch archived;
        ASSERT_TRUE(std::regex_search(from_pdf.out, archived,
                                      std::regex("Archiviert als Eingang/([^\n]*\\.pdf) ")))
            << from_pdf.out;
        EXPECT_EQ(Archived(archived[1].str()), hybrid);
    }
}

// The page as a browser prints it: every part of the invoice and the verdict, read back from
// the PDF that headless Chromium prints; nothing in it is fetched or run.
TEST_F(ReceiveTool, ThePagePrintsWithTheInvoiceAndItsVerdict) {
    const char* chromium = "/usr/bin/chromium";
    if (!fs::exists(chromium)) GTEST_SKIP() << "no chromium (scripts/setup installs it)";
    const std::string html = work.path() + "/rechnung.html";
    auto r = Vexo({"eingang", kSuite + "01.15a-INVOICE_ubl.xml", "--pruefen", "--html", html});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string page = Read(html);
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;

    const std::string pdf = work.path() + "/rechnung.pdf";
    auto printed = testing::Run({chromium, "--headless", "--no-sandbox", "--disable-gpu",
                                 "--disable-quic", "--no-first-run",
                                 "--disable-background-networking", "--disable-component-update",
                                 "--disable-sync", "--user-data-dir=" + work.path() + "/profil",
                                 "--print-to-pdf=" + pdf, "file://" + html});
    ASSERT_TRUE(fs::exists(pdf)) << printed.out << printed.err;
    auto text = testing::Run({"/usr/bin/pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    // Blanks as the printed layout sets them do not count.
    const std::string printed_text = std::regex_replace(text.out, std::regex("\\s+"), " ");
    for (const std::string& expected : {
             std::string("Rechnung "),
             std::string("Verkäufer"),
             std::string("Erwerber"),
             std::string("Rechnungsposition"),
             std::string("Aufschlüsselung der Umsatzsteuer"),
             std::string("Gesamtbeträge der Rechnung"),
             std::string("Zahlungsanweisungen"),
             std::string("Ergebnis: E-Rechnung ohne Fehler"),
         })
        EXPECT_NE(printed_text.find(expected), std::string::npos) << expected << "\n"
                                                                  << printed_text;
    // The values of the file, as they stand in the summary.
    std::smatch seller;
    ASSERT_TRUE(std::regex_search(r.out, seller, std::regex("Verkäufer: ([^,\n]+)")));
    EXPECT_NE(printed_text.find(seller[1].str()), std::string::npos) << seller[1];
}

}  // namespace
}  // namespace vexo
