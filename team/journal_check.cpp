#include "journal_check.h"

#include <algorithm>

namespace vexo::team {

using journal::Kind;

void JournalCheck::Add(const journal::Entry& e) {
    const int64_t position = report_.entries + 1;
    ++report_.entries;
    if (!report_.broken) {
        if (e.sequence != position)
            report_.broken = journal::BrokenChain{position, e.sequence < position
                                                                ? "Folgenummer doppelt oder zurück"
                                                                : "Folgenummer fehlt"};
        else if (journal::ChainHash(previous_hash_, e) != e.hash)
            report_.broken = journal::BrokenChain{position, "Prüfsumme stimmt nicht"};
    }
    previous_hash_ = e.hash;
    if (std::find(report_.ranges.begin(), report_.ranges.end(), e.range) == report_.ranges.end())
        report_.ranges.push_back(e.range);
    if (journal::HoldsNumber(e.kind)) {
        if (report_.first_number.empty()) report_.first_number = e.number;
        report_.last_number = e.number;
    }
    switch (e.kind) {
        case Kind::Issued:
        case Kind::TakenOver:
            ++report_.issued;
            issued_[e.number].push_back(e.sequence);
            counters_.emplace(e.counter, e.number);
            break;
        case Kind::NotPlaced:
            ++report_.not_placed;
            unused_.emplace(e.counter, journal::GapReason::NotPlaced);
            break;
        case Kind::Voided:
            ++report_.voided;
            unused_[e.counter] = journal::GapReason::Voided;
            break;
        case Kind::CounterSet:
            ++report_.counter_sets;
            counter_sets_.push_back(e.counter);
            break;
    }
}

const std::string* JournalCheck::IssuedNumber(int64_t counter) const {
    auto at = counters_.find(counter);
    return at == counters_.end() ? nullptr : &at->second;
}

void JournalCheck::AddLogDifference(journal::LogDifference difference) {
    report_.log_differences.push_back(std::move(difference));
}

journal::CheckReport JournalCheck::Finish() {
    for (auto& [number, sequences] : issued_)
        if (sequences.size() > 1) report_.duplicates.push_back({number, sequences});
    std::sort(report_.duplicates.begin(), report_.duplicates.end(),
              [](const auto& a, const auto& b) { return a.sequences[0] < b.sequences[0]; });
    const std::string range = report_.ranges.empty() ? "" : report_.ranges[0];
    // Runs of counters that no entry issued, between the first and the last issued one: a
    // counter set past them explains them.
    int64_t previous = 0;
    for (const auto& [counter, number] : counters_) {
        if (previous != 0 && counter > previous + 1) {
            bool set = std::find(counter_sets_.begin(), counter_sets_.end(), counter) !=
                       counter_sets_.end();
            report_.gaps.push_back(
                {range, previous + 1, counter - 1,
                 set ? journal::GapReason::CounterSet : journal::GapReason::Unexplained});
        }
        previous = counter;
    }
    // Numbers issued but not in use: voided, or never placed into their document.
    for (const auto& [counter, reason] : unused_)
        report_.gaps.push_back({range, counter, counter, reason});
    std::sort(report_.gaps.begin(), report_.gaps.end(),
              [](const auto& a, const auto& b) { return a.first_counter < b.first_counter; });
    return std::move(report_);
}

}  // namespace vexo::team
