#include "log_viewer_ledger.h"

#include <algorithm>
#include <functional>

#include "error.h"
#include "files.h"
#include "journal_check.h"
#include "journal_file.h"
#include "number_source.h"
#include "platform.h"

namespace vexo::forms {

LogViewerLedger OpenLogViewerLedger(const std::string& application) {
    LogViewerLedger ledger;
    ledger.void_number = [application](const std::string& number, const std::string& reason) {
        OpenNumberSource()->Void(number, reason, application);
    };
    ledger.check_summary = [] { return journal::FormatReport(OpenNumberSource()->Check()); };
    return ledger;
}

std::optional<std::string> CheckSummaryOrRefusal(const LogViewerLedger& ledger) {
    try {
        return ledger.check_summary();
    } catch (const Error& refused) {
        CurrentPlatform().ShowMessage(refused.what(), MessageKind::Error);
        return std::nullopt;
    }
}

VoidedNumbers ReadFileVoidedNumbers() {
    std::string bytes;
    if (files::ReadAll(journal::JournalPath(), bytes) != files::ReadResult::Read) return {};
    // Only the lines of voids are found and parsed: a long journal adds little to opening.
    const std::string kind =
        ";\"" + ToAnsi(std::string(journal::KindText(journal::Kind::Voided))) + "\";";
    const std::boyer_moore_horspool_searcher searcher(kind.begin(), kind.end());
    VoidedNumbers voided;
    const char* const first = bytes.data();
    const char* const last = first + bytes.size();
    for (const char* at = std::search(first, last, searcher); at != last;
         at = std::search(at, last, searcher)) {
        const char* start = at;
        while (start != first && start[-1] != '\n') --start;
        at = std::find(at, last, '\n');
        auto entry =
            journal::ParseFileLine(std::string_view(start, static_cast<size_t>(at - start)));
        if (entry && entry->kind == journal::Kind::Voided) voided[entry->number] = entry->reason;
    }
    return voided;
}

}  // namespace vexo::forms
