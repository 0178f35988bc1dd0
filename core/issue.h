#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data_lock.h"
#include "file_journal.h"
#include "files.h"
#include "number_format.h"
#include "settings.h"
#include "standard_range.h"

namespace vexo {

// One issue, from drawing the number to its log line, under the data lock. Making one opens
// the journal (verifying its chain from the last checkpoint) and the log, composes the number
// and checks that the journal never had it: a number issued before, a broken journal or a log
// that cannot be written refuse the issue before anything changes. Complete writes the new
// settings beside the old (flushed), swaps them in, records the number in the journal (one
// flushed write, which also carries the swap to the disk) and appends the log line; when the
// entry or the line cannot be written, both and the counter are taken back, so a number counts
// as issued only with its line. A counter that a crash moved without its entry is recorded
// at the next issue as "nicht eingefügt".
class PendingIssue {
public:
    // Throws vexo::Error (lock held elsewhere, settings unreadable, log not writable, counter
    // at its largest value); nothing has changed then.
    // `range` names the number range (an unknown or inactive one is refused). The number's
    // date is read once: it composes the number and decides its range's period, so a range
    // that restarts begins again at its first counter with the first number of a new period.
    explicit PendingIssue(const std::string& range = kStandardRange);
    // An issue that was not completed removes the log it created.
    ~PendingIssue();
    PendingIssue(const PendingIssue&) = delete;
    PendingIssue& operator=(const PendingIssue&) = delete;

    const std::string& number() const { return number_; }
    int64_t counter() const { return counter_; }
    const std::string& range() const { return range_; }
    const std::string& period() const { return period_; }
    // The number after this one, composed from the same format and counter + 1.
    std::string NextNumber() const;

    // Advances the counter and logs the number with `application` and the time of now;
    // `input_sha256` records what an e-invoice's number is drawn for. Throws vexo::Error when
    // either fails; the counter and the log are then as they were, or the message says which
    // number is used up without its line.
    // `also` (when given) is asked first, with the issuing entry as it will stand (sequence,
    // number, date, range), for entries to record with it in the same write: an e-invoice
    // bound at once. When it throws, nothing has changed.
    using AlsoRecord = std::function<std::vector<journal::Entry>(const journal::Entry& issued)>;
    void Complete(const std::string& application, const std::string& input_sha256 = {},
                  const AlsoRecord& also = {});
    // The entry that issued the number, and those recorded with it, once completed.
    const journal::Entry& entry() const { return entry_; }
    const std::vector<journal::Entry>& also_recorded() const { return also_; }

private:
    bool LastEntryContinues(const Settings& settings);

    DataLock lock_;  // first in, last out: held until the removal of an unused log
    journal::FileJournal journal_;
    files::AppendFile log_;
    std::string number_;
    int32_t counter_ = 0;
    NumberFormat format_;
    std::string range_;
    std::string period_;                    // of the number; empty for a range that never restarts
    LocalTime date_;                        // the date the number carries
    std::string stored_period_;             // the period the next counter belongs to
    bool counter_set_ = false;              // the counter differs from the journal's: record it
    std::vector<journal::Entry> repaired_;  // a number used up without its entry
    bool completed_ = false;
    journal::Entry entry_;
    std::vector<journal::Entry> also_;
};

}  // namespace vexo
