// The one choice between the files and the team's database, made from vexo.ini, and the
// team's side of the number source.
#include <type_traits>

#include "error.h"
#include "journal_export.h"
#include "number_source.h"
#include "team_store.h"

namespace vexo {
namespace {

// One connection for the source's life (a macro's or "vexo draw"'s many numbers); after a
// failure the next call connects anew, as the old connection may be gone.
class TeamNumberSource : public NumberSource {
public:
    explicit TeamNumberSource(team::TeamConfig config) : config_(std::move(config)) {}

    std::string ReadNextNumber() override {
        return With([](team::TeamStore& s) { return s.ReadNextNumber(); });
    }

    Numbering ReadNumbering() override {
        team::Range range = With([](team::TeamStore& s) { return s.ReadRange(); });
        return {range.format, range.next_counter};
    }

    // Drawn and committed first, then placed: a number that cannot be placed stays recorded,
    // marked "nicht eingefügt".
    std::string Issue(const std::string& application, const PlaceNumber& place) override {
        team::Issued issued = With([&](team::TeamStore& s) { return s.Draw(application); });
        try {
            place(issued.number);
        } catch (...) {
            std::string reason = team::DescribeException(std::current_exception());
            With([&](team::TeamStore& s) {
                s.MarkNotPlaced(issued, reason);
                return 0;
            });
            throw;
        }
        return issued.number;
    }

    Drawn Draw(const std::string& application) override {
        team::Issued issued = With([&](team::TeamStore& s) { return s.Draw(application); });
        return {issued.number, issued.counter, issued.next_number};
    }

    void SetCounter(const Numbering& n) override {
        team::Range range;
        range.name = config_.range;
        range.format = n.format;
        range.next_counter = n.next_counter;
        With([&](team::TeamStore& s) {
            s.SaveRange(range);
            return 0;
        });
    }

    void Void(const std::string& number, const std::string& reason,
              const std::string& application) override {
        With([&](team::TeamStore& s) {
            s.Void(number, reason, application);
            return 0;
        });
    }

    journal::CheckReport Check() override {
        return With([](team::TeamStore& s) { return s.Check(); });
    }

    ExportResult Export(const std::string& folder, const ExportPeriod& period) override {
        constexpr int64_t kPage = 10000;
        return With([&](team::TeamStore& s) {
            std::vector<journal::Entry> entries;
            for (int64_t after = 0;;) {
                auto page = s.ReadJournal(after, kPage);
                entries.insert(entries.end(), page.begin(), page.end());
                if (static_cast<int64_t>(page.size()) < kPage) break;
                after = page.back().sequence;
            }
            journal::CheckReport report = s.Check();
            return journal::WriteExport(folder, journal::ComposeExport(entries, period, report),
                                        report);
        });
    }

private:
    template <typename Work>
    std::invoke_result_t<Work&, team::TeamStore&> With(Work&& work) {
        if (!store_) store_ = std::make_unique<team::TeamStore>(config_);
        try {
            return work(*store_);
        } catch (...) {
            store_.reset();
            throw;
        }
    }

    team::TeamConfig config_;
    std::unique_ptr<team::TeamStore> store_;
};

}  // namespace

std::unique_ptr<NumberSource> OpenNumberSource() {
    if (auto team = team::ReadTeamConfig()) return std::make_unique<TeamNumberSource>(*team);
    return OpenFileNumberSource();
}

}  // namespace vexo
