#pragma once

#include <string>

#include "data_lock.h"
#include "files.h"

namespace vexo {

// One issue, from drawing the number to its log line, under the data lock. Making one opens
// the log (creating it with its header) and composes the number, and writes nothing: a log
// that cannot be written refuses the issue before anything changes. Complete advances the
// counter and puts the log line on the disk; when the line cannot be written the counter is
// put back, so a number counts as issued only together with its line.
class PendingIssue {
public:
    // Throws vexo::Error (lock held elsewhere, settings unreadable, log not writable, counter
    // at its largest value); nothing has changed then.
    PendingIssue();
    // An issue that was not completed removes the log it created.
    ~PendingIssue();
    PendingIssue(const PendingIssue&) = delete;
    PendingIssue& operator=(const PendingIssue&) = delete;

    const std::string& number() const { return number_; }

    // Advances the counter and logs the number with `application` and the time of now.
    // Throws vexo::Error when either fails; the counter and the log are then as they were,
    // or the message says which number is used up without its line.
    void Complete(const std::string& application);

private:
    DataLock lock_;  // first in, last out: held until the removal of an unused log
    files::AppendFile log_;
    std::string number_;
    bool completed_ = false;
};

}  // namespace vexo
