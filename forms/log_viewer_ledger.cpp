#include "log_viewer_ledger.h"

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
    // Only the lines of voids are parsed: a log of a million numbers opens as fast as before.
    const std::string kVoided =
        ";\"" + ToAnsi(std::string(journal::KindText(journal::Kind::Voided))) + "\";";
    VoidedNumbers voided;
    for (const journal::Line& line : journal::SplitLines(bytes).lines) {
        if (line.text.find(kVoided) == std::string_view::npos) continue;
        auto entry = journal::ParseFileLine(line.text);
        if (entry && entry->kind == journal::Kind::Voided) voided[entry->number] = entry->reason;
    }
    return voided;
}

}  // namespace vexo::forms
