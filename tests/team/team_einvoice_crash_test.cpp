// "vexo erechnung" in team mode killed at random moments, plain and hybrid, several at once, each
// slot with an input of its own: after every round the team's ledger binds no number twice,
// draws none twice, names every open number in "vexo check", and the same input binds the number
// drawn for it before it draws another. Natively only: the file-based kill test covers Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "files.h"
#include "journal_check.h"
#include "number_source.h"
#include "odbc.h"
#include "pdf/hand_made.h"
#include "sha256.h"
#include "support/archive.h"
#include "support/process.h"
#include "team_fixture.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using odbc::Column;
using odbc::Value;

constexpr int kAtOnce = 4;
constexpr int kKills = 200;
// A guard against a hang, not a speed target: a quiet machine needs a tenth of it.
constexpr auto kKillBudget = std::chrono::seconds(240);

class TeamEInvoiceCrash : public testing::TeamTest {
protected:
    testing::TempFolder work;
    const std::string exe = testing::SiblingProgram("vexo");

    void SetUp() override {
        TeamTest::SetUp();
        if (IsSkipped()) return;
        platform.WriteDataFile(
            "vexo.ini", "[Team]\r\nConnection=" + admin + "\r\nRange=" + config.range + "\r\n");
        std::vector<std::string> seller = {exe, "--app-data", platform.app_data,
                                           "rechnungssteller"};
        for (const char* term :
             {"BT-27=Muster Beratung GmbH", "BT-31=DE123456789", "BT-34=rechnung@muster.de",
              "BT-35=Hauptstraße 1", "BT-37=Berlin", "BT-38=10115", "BT-40=DE", "BT-41=Max Muster",
              "BT-42=+49 30 123456", "BT-43=max@muster.de", "BT-81=58",
              "BT-84=DE02120300000000202051"})
            seller.insert(seller.end(), {"--set", term});
        auto r = testing::Run(seller);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::ofstream(fs::u8path(Pdf()), std::ios::binary) << testing::HandMadePdf({});
    }

    std::string Pdf() { return work.path() + "/rechnung.pdf"; }
    std::string Out(int slot) { return work.path() + "/ausgang" + std::to_string(slot); }

    // Slot `slot`'s command: its own input (the buyer's name tells them apart) and folder,
    // every second one a hybrid.
    std::vector<std::string> Command(int slot) {
        const std::string input = work.path() + "/rechnung" + std::to_string(slot) + ".json";
        if (!fs::exists(fs::u8path(input))) {
            fs::create_directories(fs::u8path(Out(slot)));
            std::ofstream(fs::u8path(input), std::ios::binary)
                << R"({"BT-10": "04011000-12345-34", "BT-72": "2027-01-10",
  "BG-7": {"BT-44": "Käufer )"
                << slot << R"( AG", "BT-49": "einkauf@kaeufer.de",
           "BG-8": {"BT-50": "Nebenstraße 2", "BT-53": "20095", "BT-52": "Hamburg", "BT-55": "DE"}},
  "BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00",
             "BT-151": "S", "BT-152": "19"}]})";
        }
        std::vector<std::string> c = {exe,   "--app-data", platform.app_data, "erechnung",
                                      input, "--ordner",   Out(slot)};
        if (slot % 2 == 1) c.insert(c.end(), {"--pdf", Pdf()});
        return c;
    }

    // The open number of each input (its SHA-256) as the database holds it, read apart from
    // Vexo's own reading: drawn for an e-invoice, neither bound nor voided.
    struct Ledger {
        std::map<std::string, std::string> open;  // input -> number
    };

    // Nothing bound twice, nothing drawn twice, at most one open number per input and that one
    // the last drawn for it (the same input bound it rather than drawing another), and the check
    // (in process and "vexo check") naming exactly the open numbers.
    Ledger ExpectLedgerAccountsForEveryNumber(int round) {
        SCOPED_TRACE("round " + std::to_string(round));
        odbc::Connection db(admin, 10);
        std::map<std::string, int> bound, issued;
        std::set<std::string> voided;
        for (const auto& r :
             db.Query("SELECT kind, number, refers_to FROM vexo_journal WHERE range_name = ?",
                      {Value::Text(config.range)}, {Column::Text, Column::Text, Column::Integer})) {
            const std::string& kind = r[0].text;
            if (kind == "E-Rechnung") ++bound[r[1].text];
            if (kind == "storniert") voided.insert(r[1].text);
            if (kind == "vergeben" || kind == "übernommen" ||
                (kind == "nicht eingefügt" && r[2].integer == 0))
                ++issued[r[1].text];
        }
        for (const auto& [number, times] : bound) EXPECT_EQ(times, 1) << number << " bound twice";
        // Each XML bound carries its own number, though several processes composed theirs
        // ahead of the draw for the same next number.
        for (const auto& r : db.Query("SELECT number, xml FROM vexo_einvoices WHERE range_name = ?",
                                      {Value::Text(config.range)}, {Column::Text, Column::Text})) {
            EXPECT_EQ(testing::CiiInvoiceNumber(r[1].text), r[0].text);
        }
        for (const auto& [number, times] : issued) EXPECT_EQ(times, 1) << number << " drawn twice";
        Ledger ledger;
        for (const auto& r :
             db.Query("SELECT number, input_sha256 FROM vexo_einvoice_draws WHERE range_name = ? "
                      "ORDER BY sequence_no",
                      {Value::Text(config.range)}, {Column::Text, Column::Text})) {
            const std::string &number = r[0].text, &input = r[1].text;
            EXPECT_EQ(issued[number], 1) << number << ": drawn for an input, but not issued";
            auto open = ledger.open.find(input);
            if (open != ledger.open.end())
                ADD_FAILURE() << number << " drawn for an input whose " << open->second
                              << " was still open";
            if (!bound.count(number) && !voided.count(number)) ledger.open[input] = number;
        }

        std::set<std::string> open_numbers;
        for (const auto& [input, number] : ledger.open) open_numbers.insert(number);
        journal::CheckReport report = OpenNumberSource()->Check();
        EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
        std::set<std::string> named;
        for (const journal::OpenDraw& d : report.open_draws) named.insert(d.number);
        EXPECT_EQ(named, open_numbers);
        auto check = testing::Run({exe, "--app-data", platform.app_data, "check"});
        EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
        for (const std::string& number : open_numbers)
            EXPECT_NE(check.out.find("vexo erechnung DATEI --nummer " + number), std::string::npos)
                << check.out;
        open_seen_ += open_numbers.size();
        return ledger;
    }

    size_t open_seen_ = 0;
};

TEST_F(TeamEInvoiceCrash, EveryNumberIsBoundOrNamedAndTheSameInputBindsIt) {
    // How long one e-invoice takes here, plain and hybrid: the kills fall within it.
    std::vector<std::chrono::microseconds> takes;
    for (int slot = 0; slot < 2; ++slot) {
        auto begin = Clock::now();
        auto r = testing::Run(Command(slot));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        takes.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin));
    }
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int kills = 0, rounds = 0, spawned = 0;
    Ledger ledger;
    auto begin = Clock::now();
    while (kills < kKills && Clock::now() - begin < kKillBudget && !HasFailure()) {
        struct Running {
            std::unique_ptr<testing::ChildProcess> process;
            Clock::time_point kill_at;
        };
        std::vector<Running> running(kAtOnce);
        for (int slot = 0; slot < kAtOnce; ++slot) {
            std::uniform_int_distribution<int64_t> delay(0, takes[slot % 2].count() * 6 / 5);
            running[slot].process = std::make_unique<testing::ChildProcess>(
                Command(slot), work.path() + "/out" + std::to_string(spawned++) + ".txt");
            ASSERT_TRUE(running[slot].process->started());
            running[slot].kill_at = Clock::now() + std::chrono::microseconds(delay(random));
        }
        for (Running& r : running) {
            std::this_thread::sleep_until(r.kill_at);
            kills += r.process->Kill();
            r.process->Wait();
        }
        ledger = ExpectLedgerAccountsForEveryNumber(++rounds);
    }
    EXPECT_GE(kills, kKills);
    // The same inputs again, to their end: each binds the number left open for it.
    for (int slot = 0; slot < kAtOnce; ++slot) {
        const std::vector<std::string> command = Command(slot);
        auto open = ledger.open.find(Sha256Hex(files::ReadAll(command[4]).value_or("")));
        auto r = testing::Run(command);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        if (open != ledger.open.end()) {
            EXPECT_NE(r.out.find(open->second + ".xml"), std::string::npos)
                << r.out << open->second << " left open by the kills is bound by its input";
        }
        for (const auto& f : fs::directory_iterator(fs::u8path(Out(slot))))
            EXPECT_NE(f.path().extension(), ".tmp") << f.path().u8string();
    }
    journal::CheckReport report = OpenNumberSource()->Check();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    EXPECT_TRUE(report.open_draws.empty()) << journal::FormatReport(report);
    std::cout << "[ CRASH    ] vexo erechnung (Team): " << kills << " kills of " << spawned
              << " processes in " << rounds << " rounds; " << open_seen_
              << " open numbers named along the way, " << report.einvoices << " e-invoices bound\n";
}

}  // namespace
}  // namespace vexo
