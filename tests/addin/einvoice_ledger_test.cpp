// "E-Rechnung" with the real invoice model and the files' ledger: the XMLs it writes pass the
// official rules, and what a user can get wrong is refused as the user meets it.
#include <cstdlib>
#include <filesystem>

#include "einvoice_fixture.h"
#include "files.h"
#include "module_fixture.h"
#include "number_source.h"

namespace vexo::testing {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class EInvoiceLedgerTest : public ModuleTest {
protected:
    EInvoiceLedgerTest() {
        platform.WriteDataFile("vexo.ini", std::string(kSettings) + SellerSettingsIni());
        folder = fs::temp_directory_path() /
                 ("vexo-einvoice-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(folder);
        host.document_folder = folder.u8string();
    }
    ~EInvoiceLedgerTest() override { fs::remove_all(folder); }

    std::vector<fs::path> Xmls() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".xml") found.push_back(e.path());
        return found;
    }
    std::string Read(const fs::path& path) const {
        std::string bytes;
        files::ReadAll(path.u8string(), bytes);
        return bytes;
    }

    fs::path folder;
};

struct HostCase {
    const char* name;
    TadxOfficeHostApp kind;
    const char* version;
    std::function<void(FakeOfficeHost&)> fill;
};

const HostCase kHosts[] = {
    {"Excel", ohaExcel, "12.0", FillWorkbook},
    {"Word2007", ohaWord, "12.0", [](FakeOfficeHost& h) { FillDocument(h, false); }},
    {"Word2003", ohaWord, "11.0", [](FakeOfficeHost& h) { FillDocument(h, true); }},
};

// One filled document per host: numbered, written beside it, recorded; all three XMLs pass the
// official rules in one call of the validator.
TEST_F(EInvoiceLedgerTest, FilledDocumentsBecomeValidEInvoices) {
    std::vector<std::string> written;
    for (const HostCase& c : kHosts) {
        host = FakeOfficeHost();
        host.document_folder = folder.u8string();
        host.version = c.version;
        c.fill(host);
        platform.messages.clear();
        Start(c.kind).CommandBarButtonClick(6);
        ASSERT_TRUE(ui.errors.empty()) << c.name << ": " << ui.errors[0];
        ASSERT_EQ(platform.messages.size(), 1u) << c.name;
        std::string number = host.properties["VexoCounter"];
        std::string path =
            (folder / (number.substr(0, 3) + "2008_03-" + number.substr(11) + ".xml")).u8string();
        EXPECT_EQ(platform.messages[0], "Die E-Rechnung ist gespeichert:\r\n" + path) << c.name;
        std::string xml = Read(path);
        EXPECT_NE(xml.find("<ram:ID>" + number + "</ram:ID>"), std::string::npos) << c.name;
        EXPECT_NE(xml.find("Muster GmbH"), std::string::npos);
        EXPECT_NE(xml.find("<ram:GrandTotalAmount>398.93</ram:GrandTotalAmount>"),
                  std::string::npos)
            << c.name;
        written.push_back(path);
    }
    EXPECT_EQ(Counter(), 20);
    EXPECT_EQ(Xmls().size(), 3u);
    // The same click again writes the same file and records nothing new.
    std::string before = Read(written.back());
    platform.messages.clear();
    module->CommandBarButtonClick(6);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0],
              "Die E-Rechnung ist unverändert und wurde erneut gespeichert:\r\n" + written.back());
    EXPECT_EQ(Read(written.back()), before);
    auto report = OpenNumberSource()->Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_EQ(report.einvoices, 3);

#ifdef VEXO_EINVOICE_VALIDATE
    std::string command = std::string(VEXO_EINVOICE_VALIDATE);
    for (const std::string& p : written) command += " '" + p + "'";
    EXPECT_EQ(
        std::system((command + " > '" + (folder / "validate.log").u8string() + "' 2>&1").c_str()),
        0)
        << Read(folder / "validate.log");
#endif
}

// As the user meets them: each refused with the place named, nothing drawn or written.
struct EInvoiceRefusalCase {
    const char* name;
    std::function<void(FakeOfficeHost&)> spoil;
    Strings contains;
    int counter;  // after the click
};

const EInvoiceRefusalCase kEInvoiceRefusals[] = {
    {"BuyerMissing",
     [](FakeOfficeHost& h) { h.names.erase("Kunde_Name"); },
     {"BT-44", "\xC2\xBBKunde_Name\xC2\xAB (nicht in der Arbeitsmappe)"},
     17},
    {"WrongPrintedTotal",
     [](FakeOfficeHost& h) {
         h.names["Summe_Brutto"] = {{NumberCell(398.94, "398,94 €", "Rechnung!G32")}};
     },
     {"BT-112", "398.94", "398.93", "Zelle \xC2\xBBSumme_Brutto\xC2\xAB (Rechnung!G32)"},
     17},
    {"VoidedNumber",
     [](FakeOfficeHost& h) {
         std::string number = OpenNumberSource()->DrawFrom(kStandardRange, "Makro ").number;
         OpenNumberSource()->Void(number, "verschrieben", "Makro ");
         h.properties["VexoCounter"] = number;
     },
     {"Die E-Rechnung wurde nicht geschrieben:", "RE-2008/03-0017", "storniert"},
     18},
    {"NumberNeverIssued",
     [](FakeOfficeHost& h) { h.properties["VexoCounter"] = "RE-1999/01-0001"; },
     {"Die E-Rechnung wurde nicht geschrieben:", "RE-1999/01-0001"},
     17},
};

class EInvoiceRefusalTest : public EInvoiceLedgerTest,
                            public ::testing::WithParamInterface<EInvoiceRefusalCase> {};

TEST_P(EInvoiceRefusalTest, NamesTheProblemAndChangesNothing) {
    FillWorkbook(host);
    host.document_folder = folder.u8string();
    GetParam().spoil(host);
    Start(ohaExcel).CommandBarButtonClick(6);
    ASSERT_EQ(platform.messages.size(), 1u);
    for (const std::string& part : GetParam().contains)
        EXPECT_NE(platform.messages[0].find(part), std::string::npos) << part << "\n"
                                                                      << platform.messages[0];
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(Counter(), GetParam().counter);
    EXPECT_TRUE(Xmls().empty());
    EXPECT_EQ(host.names["BT_1"][0][0].shown, "");
}

INSTANTIATE_TEST_SUITE_P(AsTheUserMeetsThem, EInvoiceRefusalTest,
                         ::testing::ValuesIn(kEInvoiceRefusals), CaseName());

// Changed content for a number that carries an e-invoice: replaced only with a reason, and
// both stay on record.
TEST_F(EInvoiceLedgerTest, ChangedContentIsReplacedWithItsReason) {
    FillWorkbook(host);
    host.document_folder = folder.u8string();
    Start(ohaExcel).CommandBarButtonClick(6);
    ASSERT_EQ(Xmls().size(), 1u);
    std::string first = Read(Xmls()[0]);

    host.names["Kunde_Name"] = {{TextCell("Muster AG", "Rechnung!B8")}};
    platform.messages.clear();
    ui.replacement_reason = std::nullopt;  // "Abbrechen"
    module->CommandBarButtonClick(6);
    ASSERT_EQ(ui.replacement_questions.size(), 1u);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(Read(Xmls()[0]), first);

    ui.replacement_reason = "Firmenname berichtigt";
    module->CommandBarButtonClick(6);
    EXPECT_NE(Read(Xmls()[0]).find("Muster AG"), std::string::npos);
    EXPECT_EQ(Counter(), 18);
    auto report = OpenNumberSource()->Check();
    EXPECT_TRUE(report.Passed());
    EXPECT_EQ(report.einvoices, 2);  // the first and its replacement
}

}  // namespace
}  // namespace vexo::testing
