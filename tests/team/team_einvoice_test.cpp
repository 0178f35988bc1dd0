// E-invoices in team mode: archived in the team database under their journal entry, proven by
// "vexo check", out of reach of the PCs' role once written.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "file_names.h"
#include "files.h"
#include "log_rows.h"
#include "number_source.h"
#include "odbc.h"
#include "pdf/hand_made.h"
#include "sha256.h"
#include "support/process.h"
#include "support/seller_settings.h"
#include "team_errors.h"
#include "team_fixture.h"
#include "team_store.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;

const char kInvoice[] = R"({"BT-10": "04011000-12345-34", "BT-72": "2027-01-10",
  "BG-7": {"BT-44": "Käufer AG", "BT-49": "einkauf@kaeufer.de",
           "BG-8": {"BT-50": "Nebenstraße 2", "BT-53": "20095", "BT-52": "Hamburg", "BT-55": "DE"}},
  "BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00",
             "BT-151": "S", "BT-152": "19"}]})";

class TeamEInvoice : public testing::TeamTest {
protected:
    std::string exe = testing::SiblingProgram("vexo");
    testing::TempFolder work;

    void UseConnection(const std::string& connection) {
        platform.WriteDataFile("vexo.ini", "[Team]\r\nConnection=" + connection +
                                               "\r\nRange=" + config.range + "\r\n");
    }
    testing::RunResult Vexo(std::vector<std::string> args) {
        args.insert(args.begin(), {exe, "--utf8", "--app-data", platform.app_data});
        return testing::Run(args);
    }
    std::string Input() {
        std::string path = work.path() + "/rechnung.json";
        std::ofstream(path, std::ios::binary) << kInvoice;
        return path;
    }
};

TEST_F(TeamEInvoice, ArchivedInTheDatabaseCheckedAndOutOfReachOfThePcs) {
    Sql("DROP ROLE IF EXISTS vexo_einvoice_pc", true);
    Sql("CREATE ROLE vexo_einvoice_pc LOGIN IN ROLE vexo_issuer");
    team::TeamStore(config).ranges.Init(config.range, {});  // the archive's tables and rights
    UseConnection(admin);
    auto set = Vexo(testing::SellerSettingsArgs());
    ASSERT_EQ(set.exit_code, 0) << set.err;
    EXPECT_FALSE(platform.DataFileExists("vexo.ini") &&
                 platform.ReadDataFile("vexo.ini").find("Rechnungssteller") != std::string::npos)
        << "team mode keeps the seller in the database";

    // A PC's login writes the e-invoice: drawn, archived and recorded in one transaction.
    UseConnection(testing::AsUser(admin, "vexo_einvoice_pc"));
    auto written = Vexo({"erechnung", Input(), "--ordner", work.path()});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    EXPECT_EQ(written.out, JoinPath(work.path(), "RE-0001.xml") + "\n");
    std::string xml = files::ReadAll(work.path() + "/RE-0001.xml").value_or("");
    odbc::Connection db(admin, 5);
    auto rows = db.Query(
        "SELECT e.sha256, e.xml, j.kind, j.refers_to FROM vexo_einvoices e JOIN vexo_journal j "
        "ON j.range_name = e.range_name AND j.sequence_no = e.sequence_no WHERE e.range_name = ?",
        {odbc::Value::Text(config.range)},
        {odbc::Column::Text, odbc::Column::Text, odbc::Column::Text, odbc::Column::Integer});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].text, Sha256Hex(xml));
    EXPECT_EQ(rows[0][1].text, xml);
    EXPECT_EQ(rows[0][2].text, "E-Rechnung");
    EXPECT_EQ(rows[0][3].integer, 1);
    auto check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("Archiv der E-Rechnungen: 1 unverändert, 0 abweichend"),
              std::string::npos)
        << check.out;
    auto refused = Vexo({"void", "RE-0001", "--reason", "Fehler"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("vexo erechnung --storno RE-0001"), std::string::npos)
        << refused.err;

    // The PCs' role may not change or remove an archived e-invoice.
    odbc::Connection pc(testing::AsUser(admin, "vexo_einvoice_pc"), 5);
    for (const std::string sql : {"UPDATE vexo_einvoices SET xml = 'x'",
                                  "DELETE FROM vexo_einvoices", "TRUNCATE vexo_einvoices"}) {
        try {
            pc.Execute(sql);
            ADD_FAILURE() << sql << " was allowed";
        } catch (const odbc::Failure& f) {
            EXPECT_EQ(team::Classify(f), team::Trouble::NoRights) << sql << ": " << f.what();
        }
    }
    // What the owner changes shows in the check.
    Sql("UPDATE vexo_einvoices SET xml = '<geändert/>' WHERE range_name = " + Quoted());
    check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("RE-0001 (RE-0001.xml, Eintrag 2): wurde geändert"), std::string::npos)
        << check.out;
    Sql("UPDATE vexo_einvoices SET sha256 = '" + Sha256Hex("<geändert/>") +
        "' WHERE range_name = " + Quoted());
    check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("Kette: unterbrochen bei Eintrag 2"), std::string::npos) << check.out;
}

// § 14 Abs. 4 Nr. 6 UStG in team mode: the team's seller table says the supply date is the
// invoice date, and an input without one is taken with its issue date as BT-72.
TEST_F(TeamEInvoice, TheTeamsSellerSaysTheSupplyDateIsTheInvoiceDate) {
    team::TeamStore(config).ranges.Init(config.range, {});
    UseConnection(admin);
    ASSERT_EQ(Vexo(testing::SellerSettingsArgs()).exit_code, 0);
    std::string undated = kInvoice;
    undated.replace(undated.find(" \"BT-72\": \"2027-01-10\","),
                    std::string(" \"BT-72\": \"2027-01-10\",").size(), "");
    const std::string input = work.path() + "/ohne-lieferdatum.json";
    std::ofstream(input, std::ios::binary) << undated;
    auto refused = Vexo({"erechnung", input, "--ordner", work.path()});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("§ 14 Abs. 4 Nr. 6 UStG"), std::string::npos) << refused.err;

    auto set = Vexo({"rechnungssteller", "--set", "Leistungszeitpunkt=Rechnungsdatum"});
    ASSERT_EQ(set.exit_code, 0) << set.err;
    odbc::Connection db(admin, 5);
    auto rows = db.Query("SELECT value FROM vexo_seller WHERE term = 'Leistungszeitpunkt'", {},
                         {odbc::Column::Text});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].text, "Rechnungsdatum");
    auto written = Vexo({"erechnung", input, "--ordner", work.path()});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    std::string xml = files::ReadAll(work.path() + "/RE-0001.xml").value_or("");
    size_t issue = xml.find("<ram:IssueDateTime>"),
           supply = xml.find("<ram:ActualDeliverySupplyChainEvent>");
    ASSERT_NE(issue, std::string::npos);
    ASSERT_NE(supply, std::string::npos) << xml;
    EXPECT_EQ(xml.substr(xml.find("format=\"102\">", supply), 21),
              xml.substr(xml.find("format=\"102\">", issue), 21));
}

// The credit note in team mode: the invoice found in the team's journal, the note drawn from the
// PC's range, bound and archived there like any e-invoice; refused with nothing drawn or written
// for an invoice cancelled already, a credit note, a number never issued, voided or without an
// e-invoice, and where it is bound as well (two runs at once).
TEST_F(TeamEInvoice, ACreditNoteCancelsAnInvoiceOfTheTeam) {
    team::TeamStore(config).ranges.Init(config.range, {});
    UseConnection(admin);
    ASSERT_EQ(Vexo(testing::SellerSettingsArgs()).exit_code, 0);
    ASSERT_EQ(Vexo({"erechnung", Input(), "--syntax", "ubl", "--ordner", work.path()}).exit_code,
              0);
    auto credit = Vexo({"erechnung", "--storno", "RE-0001", "--grund", "Leistung nicht erbracht",
                        "--ordner", work.path()});
    ASSERT_EQ(credit.exit_code, 0) << credit.err;
    EXPECT_EQ(credit.out, JoinPath(work.path(), "RE-0002.xml") + "\n");
    std::string xml = files::ReadAll(work.path() + "/RE-0002.xml").value_or("");
    EXPECT_NE(xml.find("<CreditNote xmlns="), std::string::npos) << xml;
    EXPECT_NE(xml.find("<cbc:ID>RE-0001</cbc:ID>"), std::string::npos) << xml;
    ASSERT_EQ(Vexo({"draw"}).exit_code, 0);
    ASSERT_EQ(Vexo({"draw"}).exit_code, 0);
    ASSERT_EQ(Vexo({"void", "RE-0004", "--reason", "Fehlgriff"}).exit_code, 0);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"RE-0001", "--grund", "anderer Grund"},
         "Die Rechnung RE-0001 ist bereits durch die Gutschrift RE-0002 vom "},
        {{"RE-0002"}, "ist selbst eine Gutschrift"},
        {{"RE-0003"}, "Die Nummer RE-0003 trägt keine E-Rechnung"},
        {{"RE-0004"},
         "Die Nummer RE-0004 ist bereits storniert (Journal, Bereich " + config.range +
             ", Eintrag "},
        {{"RE-0009"}, "Die Nummer RE-0009 wurde nie vergeben"},
    };
    odbc::Connection db(admin, 5);
    auto entries = [&] {
        return db.Query("SELECT COUNT(*) FROM vexo_journal", {}, {odbc::Column::Integer})
            .at(0)[0]
            .integer;
    };
    const int64_t before = entries();
    for (const Case& c : cases) {
        std::vector<std::string> args{"erechnung", "--storno"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--ordner", work.path()});
        auto r = Vexo(args);
        EXPECT_EQ(r.exit_code, 1) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Es wurde nichts vergeben und nichts geschrieben."), std::string::npos)
            << r.err;
        EXPECT_EQ(entries(), before) << c.args[0];
    }
    EXPECT_FALSE(fs::exists(work.path() + "/RE-0005.xml"));
    // Where it is bound, under the chain's lock: a credit note that passed the first look while
    // another was written is refused there.
    {
        auto source = OpenNumberSource();
        EInvoiceToBind late;
        late.range = kStandardRange;
        late.number = source->DrawFrom(kStandardRange, "Test").number;
        late.xml = "<x/>";
        late.json = "{}";
        late.cancels = true;
        late.cancelled = "RE-0001";
        late.reason = CreditNoteNote("RE-0001", "");
        try {
            source->BindEInvoice(late);
            ADD_FAILURE() << "a second credit note bound";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("bereits durch die Gutschrift RE-0002"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(source->LookUpNumber(kStandardRange, late.number).einvoices.empty());
    }
    auto check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("Archiv der E-Rechnungen: 2 unverändert, 0 abweichend"),
              std::string::npos)
        << check.out;
}

// Two credit notes of one invoice, drawn from two different ranges and bound at the same
// moment: the invoice's chain is locked by both, so one binds and the other is refused.
TEST_F(TeamEInvoice, TwoCreditNotesFromTwoRangesAtOnceBindOne) {
    team::TeamStore store(config);
    store.ranges.Init(config.range, {});
    const std::string ranges[2] = {"Gutschrift A", "Gutschrift B"};
    for (int i = 0; i < 2; ++i) {
        team::Range r;
        r.name = ranges[i];
        r.format.TextBefore = i == 0 ? "GA-" : "GB-";
        r.format.Width = 4;
        store.ranges.AddRange(r);
    }
    UseConnection(admin);
    ASSERT_EQ(Vexo(testing::SellerSettingsArgs()).exit_code, 0);
    for (int invoice = 1; invoice <= 4; ++invoice) {
        auto written = Vexo({"erechnung", Input(), "--ordner", work.path()});
        ASSERT_EQ(written.exit_code, 0) << written.err;
        const std::string cancelled = "RE-000" + std::to_string(invoice);
        // Both drawn first, then bound from two threads released together.
        std::unique_ptr<NumberSource> sources[2] = {OpenNumberSource(), OpenNumberSource()};
        EInvoiceToBind notes[2];
        for (int i = 0; i < 2; ++i) {
            notes[i].range = ranges[i];
            notes[i].number = sources[i]->DrawFrom(ranges[i], "Test").number;
            notes[i].xml = "<gutschrift " + notes[i].number + "/>";
            notes[i].json = "{}";
            notes[i].cancels = true;
            notes[i].cancelled = cancelled;
            notes[i].reason = CreditNoteNote(cancelled, "");
        }
        std::atomic<int> ready{0};
        std::string refusals[2];
        bool bound[2] = {false, false};
        std::vector<std::thread> binders;
        for (int i = 0; i < 2; ++i)
            binders.emplace_back([&, i] {
                ++ready;
                while (ready < 2) std::this_thread::yield();
                try {
                    sources[i]->BindEInvoice(notes[i]);
                    bound[i] = true;
                } catch (const std::exception& e) {
                    refusals[i] = e.what();
                }
            });
        for (std::thread& t : binders) t.join();
        SCOPED_TRACE(cancelled);
        EXPECT_NE(bound[0], bound[1]) << refusals[0] << refusals[1];
        EXPECT_NE((refusals[0] + refusals[1]).find("ist bereits durch die Gutschrift"),
                  std::string::npos)
            << refusals[0] << refusals[1];
    }
}

// A number drawn for an e-invoice and never bound, as a crash between the draw and the binding
// leaves it: what it was drawn for stands beside its entry and in its hash; the check and the
// log viewer name it, and the same input binds it instead of drawing another.
TEST_F(TeamEInvoice, TheSameInputBindsTheNumberDrawnForIt) {
    team::TeamStore(config).ranges.Init(config.range, {});
    UseConnection(admin);
    ASSERT_EQ(Vexo(testing::SellerSettingsArgs()).exit_code, 0);
    const std::string number =
        OpenNumberSource()->DrawFor(kStandardRange, "E-Rechnung", Sha256Hex(kInvoice)).number;
    ASSERT_EQ(number, "RE-0001");
    auto check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("\"vexo erechnung DATEI --nummer RE-0001\""), std::string::npos)
        << check.out;
    auto status = [] {
        std::unique_ptr<LogRows> rows = OpenNumberSource()->OpenLog();
        return rows && rows->RowCount() > 0 ? rows->Cell(0, 5) : std::string("(keine Zeile)");
    };
    EXPECT_EQ(status(), kOpenDrawStatus);

    auto written = Vexo({"erechnung", Input(), "--ordner", work.path()});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    EXPECT_EQ(written.out, JoinPath(work.path(), "RE-0001.xml") + "\n");
    check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_EQ(check.out.find("Offene Nummern"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("vergeben 1,"), std::string::npos) << check.out;
    EXPECT_NE(status(), kOpenDrawStatus);

    // What it was drawn for is part of the chain.
    Sql("UPDATE vexo_einvoice_draws SET input_sha256 = '" + Sha256Hex("{}") +
        "' WHERE range_name = " + Quoted());
    check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("Kette: unterbrochen bei Eintrag 1"), std::string::npos) << check.out;
}

// A received e-invoice in team mode: archived in the database in the chain of the PC's range,
// once, seen by every PC, proven by "vexo check", out of reach of the PCs' role once written.
TEST_F(TeamEInvoice, AReceivedInvoiceIsArchivedOnceInTheDatabaseForEveryPc) {
    Sql("DROP ROLE IF EXISTS vexo_incoming_pc", true);
    Sql("CREATE ROLE vexo_incoming_pc LOGIN IN ROLE vexo_issuer");
    team::TeamStore(config).ranges.Init(config.range, {});  // the archive's tables and rights
    UseConnection(admin);
    ASSERT_EQ(Vexo(testing::SellerSettingsArgs()).exit_code, 0);
    // An invoice as a supplier sends it: one Vexo wrote, taken as received.
    ASSERT_EQ(Vexo({"erechnung", Input(), "--ordner", work.path()}).exit_code, 0);
    const std::string received = work.path() + "/RE-0001.xml";
    const std::string bytes = files::ReadAll(received).value_or("");

    UseConnection(testing::AsUser(admin, "vexo_incoming_pc"));
    auto first = Vexo({"eingang", received});
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("Archiviert als Eingang/000003 RE-0001.xml (Journal, Eintrag 3)."),
              std::string::npos)
        << first.out;
    auto again = Vexo({"eingang", received});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_NE(again.out.find("(Journal, Eintrag 3, 000003 RE-0001.xml). Es wurde nichts"),
              std::string::npos)
        << again.out;
    odbc::Connection db(admin, 5);
    auto rows = db.Query("SELECT sha256, content_base64 FROM vexo_incoming", {},
                         {odbc::Column::Text, odbc::Column::Text});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].text, Sha256Hex(bytes));

    // Another PC of the team sees the same record.
    testing::TempFolder other;
    fs::create_directories(other.path() + "/Ostrak/Vexo");
    std::ofstream(other.path() + "/Ostrak/Vexo/vexo.ini", std::ios::binary)
        << "[Team]\r\nConnection=" + admin + "\r\nRange=" + config.range + "\r\n";
    auto list =
        testing::Run({exe, "--utf8", "--app-data", other.path(), "eingang", "--liste", "--csv"});
    EXPECT_EQ(list.exit_code, 0) << list.err;
    EXPECT_NE(list.out.find("\"Muster Beratung GmbH\";\"RE-0001\";"), std::string::npos)
        << list.out;
    auto check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find(", Eingang 1)"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Archiv der eingegangenen E-Rechnungen: 1 unverändert, 0 abweichend"),
              std::string::npos)
        << check.out;
    const std::string exported = work.path() + "/pruefung";
    ASSERT_EQ(Vexo({"export", exported}).exit_code, 0);
    EXPECT_EQ(files::ReadAll(exported + "/Eingang/000003 RE-0001.xml").value_or(""), bytes);

    // The PCs' role may not change or remove it; what the owner changes shows in the check.
    odbc::Connection pc(testing::AsUser(admin, "vexo_incoming_pc"), 5);
    for (const std::string sql : {"UPDATE vexo_incoming SET content_base64 = 'eA=='",
                                  "DELETE FROM vexo_incoming", "TRUNCATE vexo_incoming"}) {
        try {
            pc.Execute(sql);
            ADD_FAILURE() << sql << " was allowed";
        } catch (const odbc::Failure& f) {
            EXPECT_EQ(team::Classify(f), team::Trouble::NoRights) << sql << ": " << f.what();
        }
    }
    Sql("UPDATE vexo_incoming SET content_base64 = 'eA=='");
    check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("RE-0001 (000003 RE-0001.xml, Eintrag 3): wurde geändert"),
              std::string::npos)
        << check.out;
}

// The hybrid PDF: refused by an archive from before it before any number is drawn, until
// "vexo team init" upgrades it; then archived beside its XML, its checksum in
// the chain, checked and exported.
TEST_F(TeamEInvoice, TheHybridIsArchivedBesideItsXmlOnceInitUpgradedTheArchive) {
    team::TeamStore(config).ranges.Init(config.range, {});
    Sql("ALTER TABLE vexo_einvoices DROP COLUMN pdf_file_name, DROP COLUMN pdf_sha256, DROP "
        "COLUMN pdf_base64");
    UseConnection(admin);
    ASSERT_EQ(Vexo(testing::SellerSettingsArgs()).exit_code, 0);
    const std::string input_pdf = work.path() + "/export.pdf";
    std::ofstream(input_pdf, std::ios::binary) << testing::HandMadePdf({});

    auto old = Vexo(
        {"erechnung", Input(), "--pdf", input_pdf, "--profil", "zugferd", "--ordner", work.path()});
    EXPECT_EQ(old.exit_code, 1);
    EXPECT_NE(old.err.find("vexo team init"), std::string::npos) << old.err;
    EXPECT_EQ(old.err.find("storniert"), std::string::npos) << old.err;
    EXPECT_FALSE(files::Exists(work.path() + "/RE-0001.pdf"));
    EXPECT_EQ(Vexo({"check"}).out.find("RE-0001"), std::string::npos);

    team::TeamStore(config).ranges.Init(config.range,
                                        {});  // adds the columns, empty for the rows there
    auto written = Vexo(
        {"erechnung", Input(), "--pdf", input_pdf, "--profil", "zugferd", "--ordner", work.path()});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    const std::string pdf = files::ReadAll(work.path() + "/RE-0001.pdf").value_or("");
    ASSERT_FALSE(pdf.empty());
    odbc::Connection db(admin, 5);
    auto rows =
        db.Query("SELECT pdf_file_name, pdf_sha256 FROM vexo_einvoices WHERE range_name = ?",
                 {odbc::Value::Text(config.range)}, {odbc::Column::Text, odbc::Column::Text});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].text, "RE-0001.pdf");
    EXPECT_EQ(rows[0][1].text, Sha256Hex(pdf));
    auto check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("Archiv der E-Rechnungen: 1 unverändert, 0 abweichend"),
              std::string::npos)
        << check.out;
    auto exported = Vexo({"export", work.path() + "/pruefung"});
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    EXPECT_EQ(files::ReadAll(work.path() + "/pruefung/E-Rechnungen/RE-0001.pdf").value_or(""), pdf);

    // The same input again writes the PDF on record and records nothing.
    auto again = Vexo({"erechnung", Input(), "--pdf", input_pdf, "--profil", "zugferd", "--nummer",
                       "RE-0001", "--ordner", work.path()});
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(files::ReadAll(work.path() + "/RE-0001.pdf").value_or(""), pdf);

    // What the owner changes in the archived PDF shows in the check by its name.
    Sql("UPDATE vexo_einvoices SET pdf_base64 = 'JVBERg==' WHERE range_name = " + Quoted());
    check = Vexo({"check"});
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.out.find("RE-0001 (RE-0001.pdf, Eintrag 2): wurde geändert"), std::string::npos)
        << check.out;
}

}  // namespace
}  // namespace vexo
