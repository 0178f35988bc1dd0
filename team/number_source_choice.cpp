// The one choice between the files and the team's database, made from vexo.ini, and the
// team's side of the number source.
#include <type_traits>

#include "error.h"
#include "journal_export.h"
#include "number_source.h"
#include "ranges.h"
#include "team_errors.h"
#include "team_log_rows.h"
#include "team_store.h"

namespace vexo {
namespace {

// One connection for the source's life (a macro's or "vexo draw"'s many numbers); after a
// failure the next call connects anew, as the old connection may be gone. "Standard" is this
// PC's team range (the configured one); every other name is a row of the range table.
class TeamNumberSource : public NumberSource {
public:
    explicit TeamNumberSource(team::TeamConfig config) : config_(std::move(config)) {}

    std::vector<Range> ReadRanges() override {
        std::vector<Range> rows = With([&](team::TeamStore& s) {
            s.ranges.ReadRange(config_.range);  // this PC's range must be there
            return s.ranges.ReadRanges();
        });
        std::vector<Range> ranges;
        for (Range& r : rows)
            if (r.name == config_.range) {
                r.name = kStandardRange;
                ranges.insert(ranges.begin(), r);
            } else if (!SameRangeName(r.name, kStandardRange)) {
                ranges.push_back(r);
            }
        return ranges;
    }

    std::string ReadNextNumberOf(const std::string& range) override {
        const std::string row = RowOf(range);
        return With([&](team::TeamStore& s) { return s.issue.ReadNextNumber(row); });
    }

    // Drawn and committed first, then placed: a number that cannot be placed stays recorded,
    // marked "nicht eingefügt".
    std::string IssueFrom(const std::string& range, const std::function<std::string()>& application,
                          const PlaceNumber& place) override {
        const std::string row = RowOf(range);
        const std::string app = application();
        team::Issued issued = With([&](team::TeamStore& s) { return s.issue.Draw(row, app); });
        try {
            place(issued.number);
        } catch (...) {
            std::string reason = team::DescribeException(std::current_exception());
            With([&](team::TeamStore& s) {
                s.issue.MarkNotPlaced(issued, reason);
                return 0;
            });
            throw;
        }
        return issued.number;
    }

    Drawn DrawFor(const std::string& range, const std::string& application,
                  const std::string& input_sha256) override {
        const std::string row = RowOf(range);
        team::Issued issued =
            With([&](team::TeamStore& s) { return s.issue.Draw(row, application, input_sha256); });
        return {issued.number, issued.counter, issued.next_number, issued.entry};
    }

    void SaveRange(const Range& wanted, bool add) override {
        Range range = wanted;
        if (add) {
            std::vector<std::string> names;
            for (const Range& r : ReadRanges()) names.push_back(r.name);
            names.push_back(config_.range);  // listed as "Standard"
            std::string problem = NameProblem(names, range.name);
            if (problem.empty()) problem = RangeProblem(range);
            if (!problem.empty()) throw Error(problem + " Es wurde nichts geändert.");
            range.period = PeriodOf(range.restart, CurrentPlatform().Now());
            With([&](team::TeamStore& s) {
                s.ranges.AddRange(range);
                return 0;
            });
            rows_.clear();
            return;
        }
        const std::string row = RowOf(range.name);
        if (row == config_.range) range.name = kStandardRange;
        std::string problem = RangeProblem(range);
        if (!problem.empty()) throw Error(problem + " Es wurde nichts geändert.");
        range.name = row;
        With([&](team::TeamStore& s) {
            s.ranges.SaveRange(row, range, true);
            return 0;
        });
    }

    journal::CheckReport Check() override {
        return With([](team::TeamStore& s) { return team::CheckJournal(s); });
    }

    journal::CheckReport CheckRange(const std::string& range) override {
        const std::string row = RowOf(range);
        return With([&](team::TeamStore& s) { return team::CheckJournal(s, row); });
    }

    ExportResult Export(const std::string& folder, const ExportPeriod& period) override {
        constexpr int64_t kPage = 10000;
        const std::string only = period.range.empty() ? "" : RowOf(period.range);
        return With([&](team::TeamStore& s) {
            // Every row of the range table, as the check reads them, or the one named.
            std::vector<std::string> rows{only};
            if (only.empty()) {
                rows.clear();
                for (const Range& r : s.ranges.ReadRanges()) rows.push_back(r.name);
            }
            std::vector<journal::Entry> entries;
            for (const std::string& row : rows) {
                for (int64_t after = 0;;) {
                    auto page = s.journal.ReadJournal(row, after, kPage);
                    entries.insert(entries.end(), page.begin(), page.end());
                    if (static_cast<int64_t>(page.size()) < kPage) break;
                    after = page.back().sequence;
                }
            }
            journal::CheckReport report = team::CheckJournal(s, only);
            journal::ExportExtras extras;
            extras.read_archived = [&s](const journal::Entry& e) {
                return s.journal.ReadArchived(e);
            };
            SellerTerms seller = s.journal.ReadSellerTerms();
            extras.supplier_name = seller["BT-27"];
            extras.supplier_location = seller["BT-37"];
            return journal::WriteExport(
                folder, journal::ComposeExport(entries, period, report, extras), report);
        });
    }

    NumberRecord LookUpNumber(const std::string& range, const std::string& number) override {
        const std::string row = RowOf(range);
        return With([&](team::TeamStore& s) { return s.journal.LookUpNumber(row, number); });
    }

    std::vector<journal::Entry> FindOpenDrawsFor(const std::string& input_sha256) override {
        return With([&](team::TeamStore& s) { return s.journal.FindOpenDrawsFor(input_sha256); });
    }

    Bound BindEInvoice(const EInvoiceToBind& einvoice) override {
        EInvoiceToBind in_row = einvoice;
        in_row.range = RowOf(einvoice.range);
        return With([&](team::TeamStore& s) { return s.journal.BindEInvoice(in_row); });
    }

    std::optional<journal::Entry> FindCreditNoteOf(const std::string& number) override {
        return With([&](team::TeamStore& s) { return s.journal.FindCreditNoteOf(number); });
    }

    // Received e-invoices go into the chain of this PC's range.
    IncomingArchived ArchiveIncoming(const IncomingFile& file) override {
        const std::string row = RowOf(kStandardRange);
        return With([&](team::TeamStore& s) { return s.journal.ArchiveIncoming(row, file); });
    }

    std::vector<journal::Entry> IncomingOnRecord() override {
        return With([](team::TeamStore& s) { return s.journal.IncomingOnRecord(); });
    }

    // The entry names its range, whose chain and archive hold it.
    Archived ReadArchived(const journal::Entry& entry) override {
        return With([&](team::TeamStore& s) { return s.journal.ReadArchived(entry); });
    }

    SellerTerms ReadSellerTerms() override {
        return With([](team::TeamStore& s) { return s.journal.ReadSellerTerms(); });
    }

    void SaveSellerTerms(const SellerTerms& terms) override {
        With([&](team::TeamStore& s) {
            s.journal.SaveSellerTerms(terms);
            return 0;
        });
    }

    void CheckPdfArchive() override {
        With([&](team::TeamStore& s) {
            s.journal.CheckPdfArchive();
            return 0;
        });
    }

    std::string SellerTermsKeptBy() override {
        return team::SellerTermsKeptText(config_.by_policy);
    }

    void Void(const std::string& number, const std::string& reason,
              const std::string& application) override {
        With([&](team::TeamStore& s) {
            s.journal.Void(config_.range, number, reason, application);
            return 0;
        });
    }

    // The database holds the team's numbers; it is never taken for a PC that issued nothing.
    bool NothingIssuedYet() override { return false; }

    VoidedNumbers ReadVoidedNumbers() override {
        return With([](team::TeamStore& s) { return s.journal.ReadVoided(); });
    }

    // This PC's range's log, a page at a time, on its own connection while the viewer is open.
    std::unique_ptr<LogRows> OpenLog() override {
        return std::make_unique<team::TeamLogRows>(config_);
    }

    std::optional<LogPage> ReadLogPage(int64_t first, int64_t count) override {
        LogPage page;
        page.captions = team::TeamLogCaptions();
        std::vector<team::LogRow> rows =
            With([&](team::TeamStore& s) { return s.log.ReadLog(config_.range, first, count); });
        for (const team::LogRow& row : rows) {
            page.rows.emplace_back();
            for (int c = 0; c < team::kTeamLogColumnCount; ++c)
                page.rows.back().push_back(team::TeamLogCell(row, c));
        }
        return page;
    }

    std::string RebuildJournal() override { throw Error(team::kRebuildFilesOnly); }

    RangeSettings ReadRangeSettings() override {
        RangeSettings settings;
        settings.every_range = false;
        settings.caption = "Team „" + config_.range + "“";
        settings.connection_may_mend = true;
        return settings;
    }

private:
    // The row that `name` stands for (names compare without regard to case); refuses an
    // unknown name with the names there are.
    std::string RowOf(const std::string& name) {
        if (SameRangeName(name, kStandardRange) || SameRangeName(name, config_.range))
            return config_.range;
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::string& row : rows_)
                if (SameRangeName(row, name)) return row;
            if (pass == 1) break;
            // Read once per source; a row added since is found by reading again.
            rows_.clear();
            for (const Range& r : ReadRanges())
                if (r.name != kStandardRange) rows_.push_back(r.name);
        }
        std::vector<std::string> names{kStandardRange};
        names.insert(names.end(), rows_.begin(), rows_.end());
        throw Error(UnknownRangeMessage(names, name));
    }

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
    std::vector<std::string> rows_;  // names of the range table's other rows, as last read
};

}  // namespace

namespace team {

std::unique_ptr<NumberSource> OpenTeamNumberSource(const TeamConfig& config) {
    return std::make_unique<TeamNumberSource>(config);
}

}  // namespace team

std::unique_ptr<NumberSource> OpenNumberSource() {
    if (auto team = team::ReadTeamConfig()) return team::OpenTeamNumberSource(*team);
    return OpenFileNumberSource();
}

}  // namespace vexo
