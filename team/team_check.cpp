#include "team_check.h"

#include <algorithm>

#include "team_errors.h"
#include "team_store.h"

namespace vexo::team {

void TeamJournalCheck::BeginChain(const std::string& range) {
    range_ = range;
    position_ = 0;
    previous_hash_ = journal::kFirstPreviousHash;
    counters_.clear();
}

void TeamJournalCheck::Add(const journal::Entry& e) {
    ++position_;
    if (auto fault = journal::ChainFault(position_, e.sequence,
                                         journal::ChainHash(previous_hash_, e) == e.hash))
        analysis_.Broken({position_, std::move(*fault), range_});
    previous_hash_ = e.hash;
    if (!analysis_.Covers(e.range)) return;
    const LocalTime& t = e.utc_time;
    // The store keeps a chain per range: the time places the entry among all of them.
    const int64_t order =
        ((((int64_t{t.year} * 100 + t.month) * 100 + t.day) * 100 + t.hour) * 100 + t.minute) *
            100 +
        t.second;
    const size_t at = issuing_.size();
    analysis_.Add({e.kind, e.refers_to, e.counter, e.range, e.period, order, e.sequence,
                   !e.input_sha256.empty()},
                  at);
    if (journal::IssuesNumber(e.kind, e.refers_to)) {
        issuing_.push_back({e.number, e.sequence});
        prints_.push_back({journal::PrintOf(e.number), at});
        counters_.emplace(std::make_pair(e.period, e.counter), e.number);
    }
}

const std::string* TeamJournalCheck::IssuedNumber(int64_t counter,
                                                  const std::string& period) const {
    auto at = counters_.find({period, counter});
    return at == counters_.end() ? nullptr : &at->second;
}

void TeamJournalCheck::AddLogDifference(journal::LogDifference difference) {
    analysis_.AddLogDifference(std::move(difference));
}

journal::CheckReport TeamJournalCheck::Finish() {
    std::sort(prints_.begin(), prints_.end());
    return analysis_.Finish(prints_, [this](size_t at) { return issuing_.at(at); });
}

journal::CheckReport CheckJournal(TeamStore& store, const std::string& only_range) {
    constexpr int64_t kPage = 10000;
    TeamJournalCheck check(only_range);
    store.journal.TakeArchiveProblems();
    std::vector<std::string> names;
    for (const Range& r : store.ranges.ReadRanges())
        if (check.Covers(r.name)) names.push_back(r.name);
    for (const std::string& name : names) {
        check.BeginChain(name);
        // Pages follow the stored sequence numbers; a missing or repeated one is the check's
        // to name.
        int64_t after = 0;
        for (;;) {
            auto entries = store.journal.ReadJournal(name, after, kPage);
            for (const auto& e : entries) check.Add(e);
            if (static_cast<int64_t>(entries.size()) < kPage) break;
            after = entries.back().sequence;
        }
        // The log beside it: each row must carry the number its counter was issued as (in its
        // period, for a range that restarts).
        int64_t position = 0;
        for (auto rows = store.log.ReadLog(name, 0, kPage);;
             rows = store.log.ReadLogPageAfter(name, {}, rows.back(), kPage)) {
            for (const auto& row : rows) {
                ++position;
                const std::string* number = check.IssuedNumber(row.counter, row.period);
                if (!number)
                    check.AddLogDifference({position, 0, LogRowUnknownText(row.number)});
                else if (*number != row.number)
                    check.AddLogDifference({position, 0, LogRowDiffersText(row.number, *number)});
            }
            if (static_cast<int64_t>(rows.size()) < kPage) break;
        }
    }
    journal::CheckReport report = check.Finish();
    report.archive_problems = store.journal.TakeArchiveProblems();
    return report;
}

}  // namespace vexo::team
