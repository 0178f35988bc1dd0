// The one choice between the files and the team's database, made from vexo.ini.
#include "error.h"
#include "number_source.h"
#include "team_store.h"

namespace vexo {
namespace {

// Team mode through TeamStore as it stands: issue, next number, draw and counter. The team's
// journal (void, check, export) is not there yet, and says so.
class TeamStoreSource : public NumberSource {
public:
    explicit TeamStoreSource(team::TeamConfig config) : config_(std::move(config)) {}

    std::string ReadNextNumber() override { return team::TeamStore(config_).ReadNextNumber(); }

    Numbering ReadNumbering() override {
        team::Range range = team::TeamStore(config_).ReadRange();
        return {range.format, range.next_counter};
    }

    std::string Issue(const std::string& application, const PlaceNumber& place) override {
        return team::IssueAndPlace(config_, application, place);
    }

    Drawn Draw(const std::string& application) override {
        team::TeamStore store(config_);
        team::Issued issued = store.Draw(application);
        team::Range range = store.ReadRange();
        return {issued.number, issued.counter,
                ComposeNumber(range.format, int64_t{issued.counter} + 1)};
    }

    void SetCounter(const Numbering& n) override {
        team::Range range;
        range.name = config_.range;
        range.format = n.format;
        range.next_counter = n.next_counter;
        team::TeamStore(config_).SaveRange(range);
    }

    void Void(const std::string&, const std::string&, const std::string&) override { Missing(); }
    journal::CheckReport Check() override { Missing(); }
    ExportResult Export(const std::string&, const ExportPeriod&) override { Missing(); }

private:
    [[noreturn]] static void Missing() {
        throw Error("Im Teambetrieb ist das noch nicht möglich: das Journal der Datenbank fehlt.");
    }

    team::TeamConfig config_;
};

}  // namespace

std::unique_ptr<NumberSource> OpenNumberSource() {
    if (auto team = team::ReadTeamConfig()) return std::make_unique<TeamStoreSource>(*team);
    return OpenFileNumberSource();
}

}  // namespace vexo
