// "vexo erechnung" and "vexo rechnungssteller" as a user types them: e-invoices written under
// their number, archived and recorded, refusals that change nothing, the rules for a number
// given, the credit note that cancels, and the XMLs passing the official rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "file_names.h"
#include "files.h"
#include "log_rows.h"
#include "number_source.h"
#include "sha256.h"
#include "support/archive.h"
#include "support/process.h"
#include "support/seller_settings.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

const char kInvoice[] = R"({
  "BT-10": "04011000-12345-34",
  "BT-20": "Zahlbar innerhalb von 14 Tagen ohne Abzug.",
  "BT-72": "2025-02-28",
  "BG-7": {"BT-44": "Käufer AG", "BT-49": "einkauf@kaeufer.de",
           "BG-8": {"BT-50": "Nebenstraße 2", "BT-53": "20095", "BT-52": "Hamburg", "BT-55": "DE"}},
  "BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00",
             "BT-151": "S", "BT-152": "19"}]
})";

class EInvoiceTool : public ::testing::Test {
protected:
    testing::TestPlatform platform;
    testing::TempFolder work;
    std::string exe = testing::SiblingProgram("vexo");
    std::string out = work.path() + "/ausgang";

    void SetUp() override {
        fs::create_directories(out);
        auto r = Vexo(testing::SellerSettingsArgs());
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }

    testing::RunResult Vexo(std::vector<std::string> args) {
        args.insert(args.begin(), {exe, "--utf8", "--app-data", platform.app_data});
        return testing::Run(args);
    }

    std::string Input(const std::string& name, const std::string& json) {
        std::string path = work.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << json;
        return path;
    }

    std::string Out(const std::string& name) {
        return files::ReadAll(out + "/" + name).value_or("(fehlt)");
    }

    // Every file the data folder and the output folder hold, by name, with its bytes.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> files;
        for (const std::string& root : {platform.DataFolder(), out})
            for (const auto& f : fs::recursive_directory_iterator(root))
                if (f.is_regular_file() && f.path().filename() != "vexo.lock")
                    files[f.path().string()] = files::ReadAll(f.path().string()).value_or("");
        return files;
    }
};

// A received invoice read back: Vexo's own CII and UBL read into FILE.json that writes the same
// buyer; a damaged file is refused with its line and leaves no JSON behind.
TEST_F(EInvoiceTool, ReceivedInvoicesAreReadCheckedAndGivenAsJson) {
    std::string input = Input("rechnung.json", kInvoice);
    for (const char* syntax : {"cii", "ubl"}) {
        SCOPED_TRACE(syntax);
        auto issued = Vexo({"erechnung", input, "--syntax", syntax, "--ordner", out});
        ASSERT_EQ(issued.exit_code, 0) << issued.err;
        std::string xml = issued.out.substr(0, issued.out.size() - 1);
        std::string json = work.path() + "/eingang-" + syntax + ".json";
        auto r = Vexo({"eingang", xml, "--pruefen", "--json", json});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.out.rfind(syntax[0] == 'c' ? "UN/CEFACT CII\n" : "UBL Invoice\n", 0), 0u)
            << r.out;
        EXPECT_NE(r.out.find("\nErgebnis: E-Rechnung ohne Fehler; Profil: XRechnung;"),
                  std::string::npos)
            << r.out;
        std::string read = files::ReadAll(json).value_or("");
        EXPECT_NE(read.find("\"BT-44\""), std::string::npos) << read;
        EXPECT_EQ(read.find("\"BT-1\""), std::string::npos) << read;

        std::string damaged = files::ReadAll(xml).value_or("");
        damaged.resize(damaged.size() / 2);
        std::string broken = Input(std::string("kaputt-") + syntax + ".xml", damaged);
        std::string none = work.path() + "/kaputt.json";
        auto refused = Vexo({"eingang", broken, "--pruefen", "--json", none});
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_NE(refused.err.find("Zeile "), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(none));
    }
}

TEST_F(EInvoiceTool, WritesArchivesAndRecordsTheXmlsThatPassTheOfficialRules) {
    std::string input = Input("rechnung.json", kInvoice);
    ASSERT_EQ(Vexo({"draw"}).out, "0001\n");
    auto cii = Vexo({"erechnung", input, "--ordner", out});
    ASSERT_EQ(cii.exit_code, 0) << cii.err;
#ifdef _WIN32
    EXPECT_EQ(cii.out, out + "\\0002.xml\n");
#else
    EXPECT_EQ(cii.out, out + "/0002.xml\n");
#endif
    EXPECT_EQ(Out("0002.xml"), testing::Archived("0002.xml"));
    ASSERT_EQ(Vexo({"erechnung", input, "--syntax", "ubl", "--ordner", out}).exit_code, 0);
    // A ZUGFeRD invoice whose note speaks of XRechnung stays ZUGFeRD in its credit note.
    std::string noted = kInvoice;
    noted.replace(1, 0, "\n  \"BG-1\": [{\"BT-22\": \"Nicht als xrechnung bestellt.\"}],");
    ASSERT_EQ(
        Vexo({"erechnung", Input("zugferd.json", noted), "--profil", "zugferd", "--ordner", out})
            .exit_code,
        0);
    // BT-2 is the date of the entry that issued the number.
    std::string issued = platform.ReadDataFile("vexojournal.csv");
    const std::string entry = "\"vergeben\";\"0002\";2;\"Standard\";";
    size_t at = issued.find(entry);
    ASSERT_NE(at, std::string::npos) << issued;
    std::string day = issued.substr(at + entry.size(), 10);
    day.erase(7, 1).erase(4, 1);
    EXPECT_NE(Out("0002.xml").find("<udt:DateTimeString format=\"102\">" + day + "<"),
              std::string::npos)
        << day << "\n"
        << Out("0002.xml");

    // The credit note: type 381, the invoice as preceding invoice, a number of its own range.
    ASSERT_EQ(Vexo({"range", "add", "Gutschrift", "--text-before", "GS-"}).exit_code, 0);
    auto storno = Vexo({"erechnung", "--storno", "0002", "--range", "Gutschrift", "--grund",
                        "Leistung nicht erbracht", "--ordner", out});
    ASSERT_EQ(storno.exit_code, 0) << storno.err;
    std::string credit = Out("GS-0001.xml");
    EXPECT_NE(credit.find("<ram:TypeCode>381</ram:TypeCode>"), std::string::npos) << credit;
    EXPECT_NE(credit.find("<ram:InvoiceReferencedDocument>\n        <ram:IssuerAssignedID>0002<"),
              std::string::npos)
        << credit;
    std::string journal = platform.ReadDataFile("vexojournal.csv");
    EXPECT_NE(journal.find("\"E-Rechnung\";\"GS-0001\";1;\"Gutschrift\""), std::string::npos);
    EXPECT_NE(journal.find("Gutschrift zur Rechnung 0002: Leistung nicht erbracht (Journal, "
                           "Eintrag 3)"),
              std::string::npos)
        << journal;

    // Each credit note in the profile and syntax of the invoice it cancels, as archived: UBL
    // gives a UBL CreditNote, ZUGFeRD stays ZUGFeRD.
    for (const char* number : {"0003", "0004"}) {
        auto r = Vexo({"erechnung", "--storno", number, "--range", "Gutschrift", "--ordner", out});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    EXPECT_NE(Out("GS-0002.xml")
                  .find("<CreditNote xmlns=\"urn:oasis:names:specification:ubl:"
                        "schema:xsd:CreditNote-2\""),
              std::string::npos)
        << Out("GS-0002.xml");
    EXPECT_NE(Out("GS-0002.xml").find("xrechnung_3.0</cbc:CustomizationID>"), std::string::npos);
    EXPECT_NE(Out("GS-0003.xml").find("<ram:ID>urn:cen.eu:en16931:2017</ram:ID>"),
              std::string::npos)
        << Out("GS-0003.xml");
    EXPECT_NE(Out("GS-0003.xml").find("<ram:TypeCode>381</ram:TypeCode>"), std::string::npos);

    auto check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 0) << check.out;
    EXPECT_NE(check.out.find("Archiv der E-Rechnungen: 6 unverändert, 0 abweichend"),
              std::string::npos)
        << check.out;

#ifndef _WIN32  // the official rules are Java, run natively
    const std::string tool = VEXO_EINVOICE_VALIDATE;
    if (!fs::exists(tool)) GTEST_SKIP() << "no " << tool;
    EXPECT_EQ(std::system((tool + " '" + out + "/0002.xml' '" + out + "/0003.xml' '" + out +
                           "/GS-0001.xml' '" + out + "/GS-0002.xml' > '" + work.path() +
                           "/validate.txt' 2>&1")
                              .c_str()),
              0)
        << files::ReadAll(work.path() + "/validate.txt").value_or("");
    EXPECT_EQ(std::system((tool + " --en16931-only '" + out + "/0004.xml' '" + out +
                           "/GS-0003.xml' > '" + work.path() + "/validate.txt' 2>&1")
                              .c_str()),
              0)
        << files::ReadAll(work.path() + "/validate.txt").value_or("");
#endif
}

// Each refused input leaves journal, counter, log, archive and output folder as they were.
TEST_F(EInvoiceTool, ARefusedInputChangesNothing) {
    ASSERT_EQ(Vexo({"draw"}).exit_code, 0);
    struct Case {
        const char* name;
        std::string json;
        const char* says;
    };
    std::string bad_iban = kInvoice;
    bad_iban.replace(bad_iban.find("\"BG-25\""), 0,
                     "\"BG-16\": {\"BT-81\": \"58\", \"BG-17\": [{\"BT-84\": "
                     "\"DE02120300000000202052\"}]},\n  ");
    std::string no_buyer_address = kInvoice;
    no_buyer_address.replace(no_buyer_address.find(", \"BT-49\": \"einkauf@kaeufer.de\""),
                             std::string(", \"BT-49\": \"einkauf@kaeufer.de\"").size(), "");
    const Case cases[] = {
        {"not JSON", "{\"BT-10\": ", "kein gültiges JSON"},
        {"unknown key", std::string(kInvoice).replace(1, 0, "\"BT-999\": \"x\","), "BT-999"},
        {"bad IBAN", bad_iban, "BT-84"},
        {"no electronic address of the buyer", no_buyer_address, "BT-49"},
    };
    const auto before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Vexo({"erechnung", Input("falsch.json", c.json), "--ordner", out});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Es wurde keine Nummer vergeben und nichts geschrieben."),
                  std::string::npos);
        EXPECT_EQ(Snapshot(), before);
        auto check = Vexo({"erechnung", Input("falsch.json", c.json), "--pruefen"});
        EXPECT_EQ(check.exit_code, 1);
        EXPECT_EQ(Snapshot(), before);
    }
    auto summary = Vexo({"erechnung", Input("gut.json", kInvoice), "--pruefen"});
    EXPECT_EQ(summary.exit_code, 0) << summary.err;
    EXPECT_NE(summary.out.find("238,00"), std::string::npos) << summary.out;
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Vexo({"next"}).out, "0002\n");

    // An archive that cannot take the e-invoice: on the files the number is drawn and bound in
    // one write, so none is drawn and the counter stays.
    fs::create_directories(platform.DataFolder() + "/E-Rechnungen/Archiv.vexo");
    auto unarchived = Vexo({"erechnung", Input("gut.json", kInvoice), "--ordner", out});
    EXPECT_EQ(unarchived.exit_code, 1);
    EXPECT_NE(unarchived.err.find("In das Archiv der E-Rechnungen"), std::string::npos)
        << unarchived.err;
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Vexo({"next"}).out, "0002\n");
}

// A supporting document FILE.json names by a path from its own folder is embedded with its file's
// name; a missing file, or one over 10 MB, is refused before a number is drawn.
TEST_F(EInvoiceTool, ASupportingDocumentIsReadFromTheFileFileJsonNames) {
    fs::create_directories(work.path() + "/rechnungen/anlagen");
    std::ofstream(work.path() + "/rechnungen/anlagen/stunden.pdf", std::ios::binary)
        << "%PDF-1.4\n";
    std::ofstream(work.path() + "/rechnungen/anlagen/gross.pdf", std::ios::binary)
        << std::string(10 * 1024 * 1024 + 1, 'x');
    auto with = [&](const std::string& file) {
        std::string json = kInvoice;
        json.replace(json.find("\"BG-25\""), 0,
                     R"("BG-24": [{"BT-122": "Anlage-1", "Datei": ")" + file + R"("}],
  )");
        return Input("rechnungen/rechnung.json", json);
    };
    const auto before = Snapshot();
    for (const char* refused : {"anlagen/fehlt.pdf", "anlagen/gross.pdf"}) {
        SCOPED_TRACE(refused);
        auto r = Vexo({"erechnung", with(refused), "--ordner", out});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find(std::string("Datei der Unterlage")), std::string::npos) << r.err;
        EXPECT_EQ(Snapshot(), before);
    }
    auto written =
        Vexo({"erechnung", with("anlagen/stunden.pdf"), "--syntax", "ubl", "--ordner", out});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    // "%PDF-1.4\n" in Base64, by hand.
    EXPECT_NE(
        Out("0001.xml").find(R"(mimeCode="application/pdf" filename="stunden.pdf">JVBERi0xLjQK<)"),
        std::string::npos)
        << Out("0001.xml");
}

// § 14 Abs. 4 Nr. 6 UStG: an input without a time of supply is refused until the seller says
// the supply date is the invoice date; then the XML carries its own issue date as BT-72.
TEST_F(EInvoiceTool, TheTimeOfSupplyIsAskedForOrTheSellersInvoiceDate) {
    std::string undated = kInvoice;
    undated.replace(undated.find("\"BT-72\": \"2025-02-28\",\n"),
                    std::string("\"BT-72\": \"2025-02-28\",\n").size(), "");
    const std::string input = Input("ohne-lieferdatum.json", undated);
    const auto before = Snapshot();
    auto refused = Vexo({"erechnung", input, "--ordner", out});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("§ 14 Abs. 4 Nr. 6 UStG"), std::string::npos) << refused.err;
    EXPECT_EQ(Snapshot(), before);

    auto set = Vexo({"rechnungssteller", "--set", "Leistungszeitpunkt=Rechnungsdatum"});
    ASSERT_EQ(set.exit_code, 0) << set.err;
    auto written = Vexo({"erechnung", input, "--ordner", out});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    std::string xml = files::ReadAll(written.out.substr(0, written.out.size() - 1)).value_or("");
    auto date_after = [&xml](const std::string& element) {
        size_t at = xml.find(element);
        if (at == std::string::npos) return std::string("(kein ") + element + ")";
        at = xml.find("format=\"102\">", at);
        return xml.substr(at + 13, 8);
    };
    EXPECT_EQ(date_after("<ram:ActualDeliverySupplyChainEvent>"), date_after("<ram:IssueDateTime>"))
        << xml;
}

TEST_F(EInvoiceTool, ANumberGivenMustBeIssuedUnvoidedAndFreeOrCarryTheSameInvoice) {
    std::string input = Input("rechnung.json", kInvoice);
    std::string changed =
        Input("geaendert.json",
              std::string(kInvoice).replace(std::string(kInvoice).find("\"2\""), 3, "\"3\""));
    ASSERT_EQ(Vexo({"draw", "3"}).exit_code, 0);
    ASSERT_EQ(Vexo({"void", "0003", "--reason", "Fehldruck"}).exit_code, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"erechnung", input, "--nummer", "0003"}, 1, "Die Nummer 0003 wurde am"},
        {{"erechnung", input, "--nummer", "0009"}, 1, "nie vergeben"},
        {{"erechnung", input, "--nummer", "0001"}, 0, ""},
        {{"erechnung", input, "--nummer", "0001"}, 0, ""},  // the same again: written again
        {{"erechnung", changed, "--nummer", "0001"}, 1, "--ersetzen und --grund"},
        {{"erechnung", changed, "--nummer", "0001", "--ersetzen", "--grund", " "},
         1,
         "Bitte geben Sie mit --grund"},
        {{"erechnung", changed, "--ersetzen", "--grund", "x"},
         2,
         "Nach \"erechnung --ersetzen\" fehlt die Option --nummer."},
        {{"erechnung", changed, "--nummer", "0001", "--ersetzen", "--grund", "Menge berichtigt"},
         0,
         ""},
        {{"void", "0001", "--reason", "Fehler"}, 1, "vexo erechnung --storno 0001"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--ordner", out});
        if (args[0] == "void") args.resize(4);
        SCOPED_TRACE(args[1] + " " + args[2] + " " + args[3]);
        auto r = Vexo(args);
        EXPECT_EQ(r.exit_code, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_NE(testing::Archived("0001.xml").find("<ram:BilledQuantity unitCode=\"HUR\">2"),
              std::string::npos);
    EXPECT_NE(testing::Archived("0001 (2).xml").find("<ram:BilledQuantity unitCode=\"HUR\">3"),
              std::string::npos);
    EXPECT_EQ(Out("0001.xml"), testing::Archived("0001 (2).xml"));
    std::string journal = platform.ReadDataFile("vexojournal.csv");
    size_t first = journal.find("\"E-Rechnung\";\"0001\"");
    ASSERT_NE(first, std::string::npos);
    size_t second = journal.find("\"E-Rechnung\";\"0001\"", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(journal.find("\"E-Rechnung\";\"0001\"", second + 1), std::string::npos)
        << "the same invoice again records nothing";
    EXPECT_NE(journal.find("\"Menge berichtigt\";1;\"0001 (2).xml\""), std::string::npos)
        << journal;

    // The archive proven: a changed file fails the check and is named.
    testing::ChangeArchived("0001.xml");
    auto check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("0001 (0001.xml, Eintrag 5): wurde geändert"), std::string::npos)
        << check.out;
}

// A credit note is refused, with nothing drawn or written, for a number without an e-invoice,
// one never issued, a voided one, an invoice cancelled already (naming its credit note, whose
// reason differs), a credit note, and an e-invoice whose archived copy was changed.
TEST_F(EInvoiceTool, ACreditNoteIsRefusedWhereThereIsNothingToCancel) {
    std::string input = Input("rechnung.json", kInvoice);
    ASSERT_EQ(Vexo({"draw"}).exit_code, 0);
    ASSERT_EQ(Vexo({"erechnung", input, "--ordner", out}).exit_code, 0);
    ASSERT_EQ(Vexo({"erechnung", input, "--ordner", out}).exit_code, 0);
    ASSERT_EQ(Vexo({"erechnung", "--storno", "0002", "--ordner", out}).exit_code, 0);
    ASSERT_EQ(Vexo({"draw"}).exit_code, 0);
    ASSERT_EQ(Vexo({"void", "0005", "--reason", "Fehlgriff"}).exit_code, 0);
    testing::ChangeArchived("0003.xml");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"0001"}, "Die Nummer 0001 trägt keine E-Rechnung"},
        {{"0009"}, "Die Nummer 0009 wurde nie vergeben"},
        {{"0005"}, "Die Nummer 0005 ist bereits storniert (Journal, Bereich Standard, Eintrag 9)"},
        {{"0002", "--grund", "anderer Grund"},
         "Die Rechnung 0002 ist bereits durch die Gutschrift 0004 vom "},
        {{"0004"}, "ist selbst eine Gutschrift"},
        {{"0003"}, "fehlt oder weicht von ihrer Prüfsumme im Journal ab"},
    };
    const auto before = Snapshot();
    for (const Case& c : cases) {
        std::vector<std::string> args{"erechnung", "--storno"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--ordner", out});
        auto r = Vexo(args);
        EXPECT_EQ(r.exit_code, 1) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Es wurde nichts vergeben und nichts geschrieben."), std::string::npos)
            << r.err;
        EXPECT_EQ(Snapshot(), before) << c.args[0];
    }
    EXPECT_NE(Vexo({"erechnung", "--storno", "0002", "--ordner", out})
                  .err.find("(Journal, Bereich Standard, Eintrag 7); eine zweite Gutschrift"),
              std::string::npos)
        << "the refusal names where the credit note on record stands";
}

// A number drawn for an e-invoice whose run ended before binding it (a crash), as the draw
// leaves it: named by "vexo check" and the log viewer with what to do, until the same input,
// another input given its number, or a void closes it.
TEST_F(EInvoiceTool, ANumberDrawnButNeverBoundStaysNamedUntilClosed) {
    const std::string input = Input("rechnung.json", kInvoice);
    const std::string other =
        Input("andere.json",
              std::string(kInvoice).replace(std::string(kInvoice).find("\"2\""), 3, "\"3\""));
    struct Case {
        const char* closed_by;
        std::vector<std::string> args;  // "N" stands for the open number
        std::string written;            // in the folder afterwards, "" for none
    };
    const Case cases[] = {
        {"the same input", {"erechnung", input, "--ordner", out}, "N.xml"},
        {"another input given the number",
         {"erechnung", other, "--nummer", "N", "--ordner", out},
         "N.xml"},
        {"a void", {"void", "N", "--reason", "Absturz beim Schreiben"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed_by);
        const std::string number = OpenFileNumberSource()
                                       ->DrawFor(kStandardRange, "E-Rechnung", Sha256Hex(kInvoice))
                                       .number;
        auto status = [&] {
            std::unique_ptr<LogRows> rows = OpenFileNumberSource()->OpenLog();
            for (size_t i = 0; rows && i < rows->RowCount(); ++i)
                if (rows->Cell(i, 0) == number) return rows->Cell(i, 4);
            return std::string("(keine Zeile)");
        };
        auto check = Vexo({"check"});
        EXPECT_EQ(check.exit_code, 0) << check.err;
        EXPECT_NE(check.out.find("Offene Nummern"), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("\"vexo erechnung DATEI --nummer " + number + "\""),
                  std::string::npos)
            << check.out;
        EXPECT_NE(check.out.find("\"vexo void " + number), std::string::npos) << check.out;
        EXPECT_EQ(status(), kOpenDrawStatus);

        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "N") a = number;
        const int64_t issued = OpenFileNumberSource()->Check().issued;
        auto closed = Vexo(args);
        EXPECT_EQ(closed.exit_code, 0) << closed.err;
        EXPECT_EQ(OpenFileNumberSource()->Check().issued, issued) << "a number drawn anew";
        if (!c.written.empty()) {
            EXPECT_NE(Out(number + ".xml"), "(fehlt)");
        }
        check = Vexo({"check"});
        EXPECT_EQ(check.out.find("Offene Nummern"), std::string::npos) << check.out;
        EXPECT_NE(status(), kOpenDrawStatus);
    }
}

// A run cut off after the binding leaves its files as "<number>.xml.tmp" (and ".pdf.tmp"):
// the same input again puts them in place and reports that number instead of drawing another,
// while a deliberate second run of a finished invoice draws anew. Any run writing into the
// folder puts bound leftovers in place and removes those of numbers that cannot carry them
// (another content bound, a plain draw, a number never drawn whose XML names it); files that
// are not its own stay.
TEST_F(EInvoiceTool, FilesOfARunCutOffAfterTheBindingArePutInPlaceByTheNextRun) {
    const std::string input = Input("rechnung.json", kInvoice);
    auto first = Vexo({"erechnung", input, "--ordner", out});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const std::string xml = Out("0001.xml");
    fs::rename(out + "/0001.xml", out + "/0001.xml.tmp");  // as a kill before the rename
    auto issued = [] { return OpenFileNumberSource()->Check().issued; };
    const int64_t before = issued();
    auto again = Vexo({"erechnung", input, "--ordner", out});
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.out, JoinPath(out, "0001.xml") + "\n");
    EXPECT_EQ(Out("0001.xml"), xml);
    EXPECT_EQ(issued(), before) << "a number drawn anew";
    auto monthly = Vexo({"erechnung", input, "--ordner", out});
    ASSERT_EQ(monthly.exit_code, 0) << monthly.err;
    EXPECT_EQ(monthly.out, JoinPath(out, "0002.xml") + "\n");

    // Leftovers of other runs, then a run of another input.
    ASSERT_EQ(Vexo({"draw"}).exit_code, 0);  // 0003, plain
    fs::rename(out + "/0002.xml", out + "/0002.xml.tmp");
    std::ofstream(out + "/0001.xml.tmp", std::ios::binary) << "<anders/>";
    std::ofstream(out + "/0003.xml.tmp", std::ios::binary) << "<halb";
    std::ofstream(out + "/0009.xml.tmp", std::ios::binary) << "<ram:ID>0009</ram:ID>";
    std::ofstream(out + "/0009.pdf.tmp", std::ios::binary) << "%PDF-1.7";
    for (const char* name : {"angebot.xml.tmp", "0001.txt.tmp", "0008.xml.tmp"})
        std::ofstream(out + "/" + name, std::ios::binary) << "<halb";
    auto other =
        Vexo({"erechnung", Input("andere.json", kInvoice + std::string(" ")), "--ordner", out});
    ASSERT_EQ(other.exit_code, 0) << other.err;
    EXPECT_EQ(other.out, JoinPath(out, "0004.xml") + "\n");
    std::set<std::string> left;
    for (const auto& f : fs::directory_iterator(out)) left.insert(f.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"0001.xml", "0002.xml", "0004.xml", "angebot.xml.tmp",
                                           "0001.txt.tmp", "0008.xml.tmp"}));
    EXPECT_EQ(Out("0001.xml"), xml);
}

TEST_F(EInvoiceTool, EachCommandSaysHowItIsCalled) {
    for (const char* command : {"erechnung", "rechnungssteller"}) {
        auto help = Vexo({command, "--help"});
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_EQ(help.out.rfind(std::string("Aufruf: vexo ") + command, 0), 0u) << help.out;
    }
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{"erechnung"}, "vexo: Nach \"erechnung\" fehlt die Datei (DATEI.json)."},
        {{"erechnung", "a.json", "--profil", "peppol"},
         "vexo: Ungültiger Wert \"peppol\" für --profil. Erlaubt: xrechnung, zugferd, "
         "xrechnung-erweiterung, xrechnung-cvd."},
        {{"erechnung", "a.json", "--range", "A", "--nummer", "1"},
         "vexo: --range und --nummer schließen einander aus: --nummer nimmt eine vergebene "
         "Nummer, --range zieht eine neue."},
        {{"erechnung", "--storno", "1", "--syntax", "ubl"},
         "vexo: Unbekannte Option \"--syntax\" nach \"erechnung --storno\". Erlaubt: --range, "
         "--grund, --ordner."},
        {{"erechnung", "--storno", "--range", "Gutschrift"},
         "vexo: Nach \"erechnung --storno\" fehlt die Nummer."},
        {{"erechnung", "a.json", "--pruefen", "--ordner", "aus"},
         "vexo: Unbekannte Option \"--ordner\" nach \"erechnung --pruefen\". Erlaubt: "
         "--profil, --syntax."},
        {{"erechnung", "a.json", "--storno", "1"},
         "vexo: Zu viele Angaben nach \"erechnung --storno\": \"1\"."},
        {{"erechnung", "--auslesen", "a.pdf", "--storno", "1"},
         "vexo: --auslesen und --storno schließen einander aus."},
        // A form's word as the value of an option is that value.
        {{"erechnung", "a.json", "--nummer", "1", "--ersetzen", "--grund", "--pruefen", "x"},
         "vexo: Zu viele Angaben nach \"erechnung --ersetzen\": \"x\"."},
        {{"rechnungssteller", "--set", "BT-27"},
         "vexo: \"BT-27\" ist keine Angabe der Form BT-ID=WERT."},
    };
    for (const Case& c : cases) {
        auto r = Vexo(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.reason;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.reason);
        // The usage shown is the form's own.
        if (c.args[0] == "erechnung" && c.args.size() > 2 && c.args[1] == "--storno") {
            EXPECT_NE(r.err.find("\n\nAufruf: vexo erechnung --storno NUMMER"), std::string::npos)
                << r.err;
        }
    }
    auto bad = Vexo({"rechnungssteller", "--set", "BT-84=DE02120300000000202052"});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.err.find("BT-84"), std::string::npos);
    EXPECT_NE(Vexo({"rechnungssteller"}).out.find("BT-84=DE02120300000000202051\n"),
              std::string::npos);
}

}  // namespace
}  // namespace vexo
