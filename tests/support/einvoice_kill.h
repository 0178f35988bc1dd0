#pragma once

// What the kill tests of "vexo erechnung" share, with files and in team mode: the seller
// settings, the slots' inputs and commands, and the rounds of processes killed at random moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pdf/hand_made.h"
#include "support/process.h"
#include "support/seller_settings.h"
#include "support/test_platform.h"

namespace vexo::testing {

// The kill tests' slots: each with an input of its own (the buyer's name tells them apart, so
// one input is never written twice at the same moment) and its own output folder, every second
// one a hybrid.
class EInvoiceSlots {
public:
    static constexpr int kAtOnce = 4;
    const std::string exe = SiblingProgram("vexo");

    // The seller settings of the data folder `app_data` set, the hybrids' PDF written.
    void SetUp(const std::string& app_data) {
        app_data_ = app_data;
        std::vector<std::string> seller = SellerSettingsArgs();
        seller.insert(seller.begin(), {exe, "--app-data", app_data_});
        auto r = Run(seller);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::ofstream(std::filesystem::u8path(Pdf()), std::ios::binary) << HandMadePdf({});
    }

    const std::string& Folder() const { return work_.path(); }
    std::string Pdf() const { return Folder() + "/rechnung.pdf"; }
    std::string Out(int slot) const { return Folder() + "/ausgang" + std::to_string(slot); }
    std::string Input(int slot) const {
        return Folder() + "/rechnung" + std::to_string(slot) + ".json";
    }

    // Slot `slot`'s command; its input and folder made on first use.
    std::vector<std::string> Command(int slot) const {
        namespace fs = std::filesystem;
        const std::string input = Input(slot);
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
        std::vector<std::string> c = {exe,   "--app-data", app_data_, "erechnung",
                                      input, "--ordner",   Out(slot)};
        if (slot % 2 == 1) c.insert(c.end(), {"--pdf", Pdf()});
        return c;
    }

    struct Kills {
        int kills = 0;
        int rounds = 0;
        int spawned = 0;
    };

    // Rounds of kAtOnce slots started at once, each killed at a random moment within the time
    // one e-invoice of its kind takes here, `after_round` called after each with which slots'
    // runs finished before their kill, until `target` kills, `budget` has passed or a check
    // failed.
    Kills KillRounds(
        int target, std::chrono::steady_clock::duration budget,
        const std::function<void(int round, const std::vector<bool>& finished)>& after_round) {
        using Clock = std::chrono::steady_clock;
        Kills k;
        // How long one e-invoice takes, plain and hybrid: the shortest of three runs, as under
        // Wine a first start can take seconds longer than the rest, and kills timed by it would
        // mostly come after the process ended.
        std::vector<std::chrono::microseconds> takes;
        for (int slot = 0; slot < 2; ++slot) {
            auto shortest = std::chrono::microseconds::max();
            for (int run = 0; run < 3; ++run) {
                auto begin = Clock::now();
                auto r = Run(Command(slot));
                EXPECT_EQ(r.exit_code, 0) << r.err;
                if (r.exit_code != 0) return k;
                shortest = std::min(shortest, std::chrono::duration_cast<std::chrono::microseconds>(
                                                  Clock::now() - begin));
            }
            takes.push_back(shortest);
        }
        const unsigned seed = std::random_device{}();
        std::mt19937 random(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto begin = Clock::now();
        while (k.kills < target && Clock::now() - begin < budget &&
               !::testing::Test::HasFailure()) {
            struct Running {
                std::unique_ptr<ChildProcess> process;
                Clock::time_point kill_at;
            };
            std::vector<Running> running(kAtOnce);
            for (int slot = 0; slot < kAtOnce; ++slot) {
                std::uniform_int_distribution<int64_t> delay(0, takes[slot % 2].count() * 6 / 5);
                running[slot].process = std::make_unique<ChildProcess>(
                    Command(slot), Folder() + "/out" + std::to_string(k.spawned++) + ".txt");
                EXPECT_TRUE(running[slot].process->started());
                if (!running[slot].process->started()) return k;
                running[slot].kill_at = Clock::now() + std::chrono::microseconds(delay(random));
            }
            std::vector<bool> finished(kAtOnce);
            for (int slot = 0; slot < kAtOnce; ++slot) {
                Running& r = running[slot];
                std::this_thread::sleep_until(r.kill_at);
                const bool killed = r.process->Kill();
                k.kills += killed;
                finished[slot] = r.process->Wait() == 0 && !killed;
            }
            after_round(++k.rounds, finished);
        }
        return k;
    }

private:
    TempFolder work_;
    std::string app_data_;
};

}  // namespace vexo::testing
