#include "issue.h"

#include <future>
#include <optional>

#include "counter.h"
#include "error.h"
#include "issue_log.h"
#include "journal_file.h"
#include "ledger_rules.h"
#include "platform.h"
#include "ranges.h"
#include "settings.h"

namespace vexo {
namespace {

// Puts the settings back as they were before a commit whose log line failed; true when they
// are (also when the commit never reached the file).
bool RestoreSettings(const std::optional<std::string>& before) noexcept {
    try {
        std::string path = SettingsPath();
        std::string bytes;
        std::optional<std::string> now;
        switch (files::ReadAll(path, bytes)) {
            case files::ReadResult::Read: now = std::move(bytes); break;
            case files::ReadResult::Missing: break;
            case files::ReadResult::Failed: return false;
        }
        if (now == before) return true;
        return before ? files::ReplaceAtomically(path, *before) : files::Remove(path);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool PendingIssue::LastEntryContinues(const Settings& settings) {
    // With "Standard" alone every entry is its own; else only an entry of this range and
    // period tells which counter comes next.
    if (range_ == kStandardRange && RangeNames(settings).size() == 1) return true;
    std::optional<journal::Entry> last = journal_.EntryAt(journal_.state().last_offset);
    return last && last->range == range_ && last->period == period_;
}

PendingIssue::PendingIssue(const std::string& range) {
    Settings settings = Settings::Load();
    std::optional<Range> stored = ReadRange(settings, range);
    if (!stored) throw Error(UnknownRangeMessage(settings, range));
    if (!stored->active) throw Error(InactiveRangeMessage(stored->name));
    range_ = stored->name;
    format_ = stored->format;
    counter_ = ReadStrictCounter(settings, range_);
    date_ = CurrentPlatform().Now();
    period_ = PeriodOf(stored->restart, date_);
    bool restarted = RestartsIn(stored->period, period_);
    // A clock set back keeps the later period stored, so its return never restarts again.
    bool earlier = !restarted && !stored->period.empty() && stored->period != period_ &&
                   RestartsIn(period_, stored->period);
    stored_period_ = earlier ? stored->period : period_;
    if (restarted) counter_ = stored->start;
    if (counter_ == kLastCounter) RefuseExhaustedCounter();
    journal_.Open();
    const journal::Checkpoint& state = journal_.state();
    if (!restarted && !journal_.empty() && state.next_counter > 0 &&
        counter_ != state.next_counter && LastEntryContinues(settings)) {
        // One ahead: an issue died between moving the counter and its journal entry. Its
        // number is used up; it is recorded as not placed, so it stays explained and unused.
        std::string lost = ComposeNumber(format_, state.next_counter, date_);
        if (counter_ == state.next_counter + 1 && journal_.FindAll(lost).empty()) {
            journal::Entry e;
            e.kind = journal::Kind::NotPlaced;
            e.number = lost;
            e.counter = state.next_counter;
            e.reason = "Vergabe abgebrochen: Zähler weitergezählt, Eintrag fehlte";
            repaired_.push_back(e);
        } else {
            counter_set_ = true;
        }
    }
    number_ = ComposeNumber(format_, counter_, date_);
    std::vector<journal::Entry> issued = journal_.FindAll(number_);
    if (!issued.empty()) {
        const journal::Entry& first = issued.front();
        if (!SameRangeName(first.range, range_))
            throw Error(
                SharedNumberMessage(number_, first.range, range_, FormatLogTime(first.local_time)));
        throw Error(journal::IssuedBeforeText(number_, first, state.highest_counter));
    }
    OpenIssueLog(log_);
    CurrentPlatform().Reached(IssueStep::Composed);
}

PendingIssue::~PendingIssue() {
    if (completed_ || !log_.created()) return;
    log_.Close();
    files::Remove(LogPath());
}

std::string PendingIssue::NextNumber() const {
    return ComposeNumber(format_, int64_t{counter_} + 1, date_);
}

void PendingIssue::Complete(const std::string& application, const std::string& input_sha256,
                            const AlsoRecord& also) {
    std::vector<journal::Entry> entries = repaired_;
    if (counter_set_) {
        journal::Entry set;
        set.kind = journal::Kind::CounterSet;
        set.counter = counter_;
        entries.push_back(set);
    }
    journal::Entry issued;
    issued.kind = journal::Kind::Issued;
    issued.number = number_;
    issued.counter = counter_;
    issued.input_sha256 = input_sha256;
    entries.push_back(issued);
    for (journal::Entry& e : entries) {
        e.application = application;
        e.range = range_;
        e.period = period_;
        e.local_time = date_;
    }
    const size_t issued_at = entries.size() - 1;
    std::optional<std::string> before = Settings::ReadFile();
    std::string path = SettingsPath();
    auto write_counter = [&] {
        Settings s = Settings::Load();
        if (counter_ == kLastCounter) RefuseExhaustedCounter();
        WriteNextCounter(s, range_, int64_t{counter_} + 1, stored_period_);
        if (!files::PrepareReplace(path, ToAnsi(s.ini().Text()))) throw SettingsWriteError(path);
    };
    if (also) {
        // The counter's file written in a thread of its own while `also` records its part
        // (an e-invoice archived), so that both flushes go to the disk together.
        std::future<void> counter = std::async(std::launch::async, write_counter);
        try {
            journal::Entry as_it_will_stand = journal::AsStored(entries.back());
            as_it_will_stand.sequence =
                journal_.state().last_sequence + static_cast<int64_t>(entries.size());
            for (journal::Entry& e : also(as_it_will_stand)) entries.push_back(std::move(e));
        } catch (...) {
            counter.wait();
            files::AbandonReplace(path);
            throw;
        }
        counter.get();
    } else {
        write_counter();
    }

    bool logging = false;
    try {
        // The swap is not flushed: the journal's flush carries it to the disk, and a counter
        // that moved without its entry is recorded as not placed at the next issue.
        if (!files::CompleteReplace(path)) throw SettingsWriteError(path);
        journal_.Append(entries);
        logging = true;
        if (!log_.Write(ToAnsi(journal::LogLineOf(entries[issued_at]) + "\r\n"), false))
            throw Error(LogWriteFailure());
    } catch (const std::exception& e) {
        bool restored = journal_.TakeBack() && RestoreSettings(before);
        if (!logging) throw;
        throw Error(std::string(e.what()) + ". Die Nummer " + number_ +
                    (restored ? " wurde nicht vergeben; der Zähler ist unverändert."
                              : " ist verbraucht, steht aber nicht im Logfile; der Zähler konnte "
                                "nicht zurückgesetzt werden."));
    }
    entry_ = entries[issued_at];
    also_.assign(entries.begin() + static_cast<std::ptrdiff_t>(issued_at) + 1, entries.end());
    journal_.Commit();
    completed_ = true;
    CurrentPlatform().Reached(IssueStep::LogWritten);
}

}  // namespace vexo
