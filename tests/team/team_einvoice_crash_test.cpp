// "vexo erechnung" in team mode killed at random moments, plain and hybrid, several at once, each
// slot with an input of its own: after every round the team's ledger binds no number twice,
// draws none twice, names every open number in "vexo check", and the same input binds the number
// drawn for it before it draws another. Natively only: the file-based kill test covers Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "files.h"
#include "journal_check.h"
#include "number_source.h"
#include "odbc.h"
#include "sha256.h"
#include "support/archive.h"
#include "support/einvoice_kill.h"
#include "support/process.h"
#include "team_fixture.h"

namespace vexo {
namespace {

namespace fs = std::filesystem;
using odbc::Column;
using odbc::Value;

constexpr int kKills = 200;
// A guard against a hang, not a speed target: a quiet machine needs a tenth of it.
constexpr auto kKillBudget = std::chrono::seconds(240);

class TeamEInvoiceCrash : public testing::TeamTest {
protected:
    testing::EInvoiceSlots slots;
    const std::string& exe = slots.exe;

    void SetUp() override {
        TeamTest::SetUp();
        if (IsSkipped()) return;
        platform.WriteDataFile(
            "vexo.ini", "[Team]\r\nConnection=" + admin + "\r\nRange=" + config.range + "\r\n");
        slots.SetUp(platform.app_data);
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
    Ledger ledger;
    auto [kills, rounds, spawned] =
        slots.KillRounds(kKills, kKillBudget, [&](int round, const std::vector<bool>&) {
            ledger = ExpectLedgerAccountsForEveryNumber(round);
        });
    EXPECT_GE(kills, kKills);
    // The same inputs again, to their end: each binds the number left open for it.
    for (int slot = 0; slot < testing::EInvoiceSlots::kAtOnce; ++slot) {
        const std::vector<std::string> command = slots.Command(slot);
        auto open = ledger.open.find(Sha256Hex(files::ReadAll(command[4]).value_or("")));
        auto r = testing::Run(command);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        if (open != ledger.open.end()) {
            EXPECT_NE(r.out.find(open->second + ".xml"), std::string::npos)
                << r.out << open->second << " left open by the kills is bound by its input";
        }
        for (const auto& f : fs::directory_iterator(fs::u8path(slots.Out(slot))))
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
