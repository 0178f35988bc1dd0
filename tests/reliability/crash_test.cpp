// Issuing processes killed outright at random moments while others draw beside them: the data
// they leave is consistent, every number a process reported is logged, and drawing goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include <map>
#include <set>

#include "data_check.h"
#include "files.h"
#include "journal_check.h"
#include "journal_file.h"
#include "sha256.h"
#include "support/archive.h"
#include "support/einvoice_kill.h"
#include "support/process.h"

#ifdef _WIN32
#include <windows.h>

#include <objbase.h>

#include "registered_vexo_dll.h"
#endif

namespace vexo::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kAtOnce = 4;
// How long the kills may take: a guard against a hang, not a speed target. A quiet machine needs
// a tenth of it; a loaded one (CI beside other jobs, Wine starting cscript) far more than that.
constexpr auto kKillBudget = std::chrono::seconds(240);

struct Drawer {
    std::unique_ptr<ChildProcess> process;
    std::string output;
    Clock::time_point started;
    std::optional<Clock::time_point> kill_at;  // set once it has drawn its first number
};

// Whole lines of a drawer's output that read as numbers.
std::vector<int64_t> ReportedNumbers(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int64_t> numbers;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("RE-", 0) == 0) numbers.push_back(std::stoll(line.substr(3)));
    }
    return numbers;
}

struct Killing {
    int kills = 0;
    int spawned = 0;
    double seconds = 0;
    std::vector<std::string> outputs;
};

// Keeps kAtOnce drawers (made by `command`) running and kills each at a random moment after
// its first number, until `target` kills or `budget` has passed.
Killing KillDrawers(const std::function<std::vector<std::string>()>& command,
                    const std::string& output_folder, int target, Clock::duration budget) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 15000);
    SCOPED_TRACE("seed " + std::to_string(seed));

    Killing k;
    std::vector<Drawer> drawers(kAtOnce);
    auto begin = Clock::now();
    while (k.kills < target && Clock::now() - begin < budget) {
        for (Drawer& d : drawers) {
            auto now = Clock::now();
            if (!d.process) {
                d.output = output_folder + "/draw" + std::to_string(k.spawned++) + ".txt";
                k.outputs.push_back(d.output);
                d.process = std::make_unique<ChildProcess>(command(), d.output);
                EXPECT_TRUE(d.process->started());
                if (!d.process->started()) return k;
                d.started = now;
                d.kill_at.reset();
            } else if (!d.kill_at) {
                std::error_code ec;
                if (fs::file_size(fs::u8path(d.output), ec) > 0 && !ec)
                    d.kill_at = now + std::chrono::microseconds(delay_us(random));
                EXPECT_LT(now - d.started, std::chrono::seconds(20)) << "a drawer never drew";
                if (now - d.started >= std::chrono::seconds(20)) return k;
            } else if (now >= *d.kill_at) {
                k.kills += d.process->Kill();
                d.process->Wait();
                d.process.reset();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (Drawer& d : drawers) d.process.reset();  // killed, not counted
    k.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return k;
}

// The data folder is consistent, and every number a drawer reported is logged: the number
// itself, or for a drawer that reports the number after the one it drew, the one before it.
void ExpectNothingLost(const char* what, const Killing& k, int target, int64_t reported_after) {
    DataCheck check = CheckDataFolder();
    EXPECT_GE(k.kills, target);
    EXPECT_EQ(check.faults, "");
    size_t reported = 0;
    for (const auto& output : k.outputs) {
        for (int64_t n : ReportedNumbers(output)) {
            ++reported;
            int64_t drawn = n - reported_after;
            EXPECT_EQ(check.logged.count(drawn), 1u)
                << NumberText(drawn) << " was reported as drawn, not logged";
        }
    }
    std::cout << "[ CRASH    ] " << what << ": " << k.kills << " kills of " << k.spawned
              << " drawers in " << k.seconds << " s; " << reported << " numbers reported, "
              << check.log_lines << " logged, counter " << check.counter << "\n";
    EXPECT_GT(reported, 0u);
    // The journal the kills left: an intact chain, no number twice, and every reported
    // number in it.
    journal::CheckReport report = journal::CheckFileJournal();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    EXPECT_GE(report.issued, static_cast<int64_t>(reported));
    ExpectNextDrawWorks();
}

// `vexo draw` prints each number it drew.
TEST(Crash, KillsDuringConcurrentDrawsLoseNothingReported) {
    constexpr int kKills = 200;
    TestPlatform platform;
    platform.WriteDataFile("vexo.ini", ReliabilitySettings(1));
    TempFolder outputs;
    const std::vector<std::string> command = {SiblingProgram("vexo"), "--app-data",
                                              platform.app_data, "draw", "1000000"};
    Killing k = KillDrawers([&] { return command; }, outputs.path(), kKills, kKillBudget);
    ExpectNothingLost("vexo draw", k, kKills, 0);
    auto check = testing::Run({SiblingProgram("vexo"), "--app-data", platform.app_data, "check"});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

// E-invoices killed at random moments, plain and hybrid, several at once, each slot with an
// input of its own (so one input is never written twice at the same moment).
class EInvoiceCrash : public ::testing::Test {
protected:
    TestPlatform platform;
    EInvoiceSlots slots;
    const std::string& exe = slots.exe;

    void SetUp() override {
        platform.WriteDataFile("vexo.ini", ReliabilitySettings(1));
        slots.SetUp(platform.app_data);
    }

    // The ledger as the kills left it, read apart from the check: nothing bound twice, no
    // number issued twice, at most one open number per input, and the check (in process and
    // "vexo check") naming exactly the open numbers.
    void ExpectLedgerAccountsForEveryNumber(int round) {
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(CheckDataFolder(platform).faults, "");
        std::string bytes = files::ReadAll(journal::JournalPath()).value_or("");
        std::map<std::string, int> bound, issued;
        std::set<std::string> voided;
        std::map<std::string, std::string> drawn_for;  // number -> input
        for (const journal::Entry& e : journal::ReadEntries(bytes)) {
            // Each XML bound carries its own number, though several processes composed theirs
            // ahead of the draw for the same next number.
            if (e.kind == journal::Kind::EInvoice) {
                EXPECT_EQ(CiiInvoiceNumber(Archived(e.file)), e.number) << e.file;
                ++bound[e.number];
            }
            if (e.kind == journal::Kind::Voided) voided.insert(e.number);
            if (journal::IssuesNumber(e.kind, e.refers_to)) ++issued[e.number];
            if (!e.input_sha256.empty()) drawn_for[e.number] = e.input_sha256;
        }
        for (const auto& [number, times] : bound) EXPECT_EQ(times, 1) << number << " bound twice";
        for (const auto& [number, times] : issued) EXPECT_EQ(times, 1) << number << " drawn twice";
        std::set<std::string> open;
        std::map<std::string, int> open_per_input;
        for (const auto& [number, input] : drawn_for)
            if (!bound.count(number) && !voided.count(number)) {
                open.insert(number);
                EXPECT_EQ(++open_per_input[input], 1) << number << ": a second open number";
            }
        journal::CheckReport report = journal::CheckFileJournal();
        EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
        std::set<std::string> named;
        for (const journal::OpenDraw& d : report.open_draws) named.insert(d.number);
        EXPECT_EQ(named, open);
        auto check = testing::Run({exe, "--app-data", platform.app_data, "check"});
        EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
        for (const std::string& number : open)
            EXPECT_NE(check.out.find("vexo erechnung DATEI --nummer " + number), std::string::npos)
                << check.out;
        open_seen_ += open.size();
    }

    // The files of every number bound for slot `slot`'s input: in place beside it, or, while
    // the slot's last run was cut off, waiting as ".tmp" for the next run to put in place.
    // None is ever lost between the binding and the folder.
    void ExpectBoundFilesBeside(int slot, bool last_run_finished) {
        const std::string input = Sha256Hex(files::ReadAll(slots.Input(slot)).value_or(""));
        std::string bytes = files::ReadAll(journal::JournalPath()).value_or("");
        std::set<std::string> ours;
        for (const journal::Entry& e : journal::ReadEntries(bytes)) {
            if (e.input_sha256 == input) ours.insert(e.number);
            if (e.kind != journal::Kind::EInvoice || !ours.count(e.number)) continue;
            std::vector<std::string> names = {e.number + ".xml"};
            if (!e.pdf_file.empty()) names.push_back(e.number + ".pdf");
            for (const std::string& name : names) {
                const std::string path = slots.Out(slot) + "/" + name;
                bool in_place = fs::exists(fs::u8path(path));
                bool waiting = fs::exists(fs::u8path(path + ".tmp"));
                if (last_run_finished)
                    EXPECT_TRUE(in_place && !waiting) << path << " after a run that finished";
                else
                    EXPECT_TRUE(in_place || waiting) << path << " lost after a cut-off run";
            }
        }
    }

    size_t open_seen_ = 0;
};

TEST_F(EInvoiceCrash, EveryNumberIsBoundOrNamedAndTheSameInputClosesIt) {
    constexpr int kKills = 200;
    auto [kills, rounds, spawned] =
        slots.KillRounds(kKills, kKillBudget, [&](int round, const std::vector<bool>& finished) {
            ExpectLedgerAccountsForEveryNumber(round);
            for (int slot = 0; slot < EInvoiceSlots::kAtOnce; ++slot)
                ExpectBoundFilesBeside(slot, finished[slot]);
        });
    EXPECT_GE(kills, kKills);
    // The same inputs again, to their end: every open number bound, every bound number's
    // files in place, no temporary file left.
    for (int slot = 0; slot < EInvoiceSlots::kAtOnce; ++slot) {
        auto r = testing::Run(slots.Command(slot));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        ExpectBoundFilesBeside(slot, true);
    }
    for (int slot = 0; slot < EInvoiceSlots::kAtOnce; ++slot)
        for (const auto& f : fs::directory_iterator(fs::u8path(slots.Out(slot))))
            EXPECT_NE(f.path().extension(), ".tmp") << f.path().u8string();
    journal::CheckReport report = journal::CheckFileJournal();
    EXPECT_TRUE(report.Passed()) << journal::FormatReport(report);
    EXPECT_TRUE(report.open_draws.empty()) << journal::FormatReport(report);
    std::cout << "[ CRASH    ] vexo erechnung: " << kills << " kills of " << spawned
              << " processes in " << rounds << " rounds; " << open_seen_
              << " open numbers named along the way, " << report.einvoices << " e-invoices bound\n";
}

#ifdef _WIN32
// Scripts killed while they draw through the registered Vexo.dll. SetCounter returns the
// number after the one it drew, so that one is what must be logged. The DLL works in the real
// data folder of the prefix user, whose files are put back afterwards.
TEST(Crash, KilledScriptClientsLoseNothingReported) {
    constexpr int kKills = 120;
    SavedDataFiles data(ReliabilitySettings(1));
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    {
        VexoDllRegistration registration;
        ASSERT_EQ("", registration.failure());
        TempFolder outputs;
        const std::string script = outputs.path() + "/draw.vbs";
        std::ofstream(fs::u8path(script), std::ios::binary)
            << "Set v = CreateObject(\"Vexo.VexoClass\")\r\n"
               "Do\r\n  WScript.Echo v.SetCounter\r\nLoop\r\n";
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        const std::vector<std::string> command = {
            fs::path(system).append(L"cscript.exe").u8string(), "//nologo", script};
        Killing k = KillDrawers([&] { return command; }, outputs.path(), kKills, kKillBudget);
        ExpectNothingLost("cscript draw.vbs", k, kKills, 1);
    }
    CoUninitialize();
}
#endif

}  // namespace
}  // namespace vexo::testing
