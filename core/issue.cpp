#include "issue.h"

#include <optional>

#include "counter.h"
#include "error.h"
#include "issue_log.h"
#include "platform.h"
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

PendingIssue::PendingIssue() {
    number_ = ReadNumberToIssue();
    OpenIssueLog(log_);
    CurrentPlatform().Reached(IssueStep::Composed);
}

PendingIssue::~PendingIssue() {
    if (completed_ || !log_.created()) return;
    log_.Close();
    files::Remove(LogPath());
}

void PendingIssue::Complete(const std::string& application) {
    std::optional<std::string> before = Settings::ReadFile();
    bool logging = false;
    try {
        CommitCounter();
        logging = true;
        LocalTime time = CurrentPlatform().Now();
        if (!log_.Write(IssueLogBytes(number_, application, time))) throw Error(LogWriteFailure());
    } catch (const std::exception& e) {
        bool restored = RestoreSettings(before);
        if (!logging) throw;
        throw Error(std::string(e.what()) + ". Die Nummer " + number_ +
                    (restored ? " wurde nicht vergeben; der Zähler ist unverändert."
                              : " ist verbraucht, steht aber nicht im Logfile; der Zähler konnte "
                                "nicht zurückgesetzt werden."));
    }
    completed_ = true;
    CurrentPlatform().Reached(IssueStep::LogWritten);
}

}  // namespace vexo
