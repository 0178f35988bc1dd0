#include "number_commands.h"

#include <algorithm>
#include <iostream>

#include "error.h"
#include "files.h"
#include "issue_log.h"
#include "journal_check.h"
#include "journal_export.h"
#include "journal_file.h"
#include "number_source.h"
#include "ranges.h"

namespace vexo::tool {
namespace {

int Refuse(const std::string& message) {
    std::cerr << "vexo: " << message << '\n';
    return 2;
}

std::string RangeOf(const Invocation& call) {
    return call.Value("--range", kStandardRange);
}

}  // namespace

std::vector<size_t> PrintTable(const std::vector<std::vector<std::string>>& rows,
                               std::vector<size_t> widths) {
    auto width = [](const std::string& utf8) {
        size_t n = 0;
        for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
        return n;
    };
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], width(row[i]));
    }
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - width(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::cout << line << '\n';
    }
    return widths;
}

std::string CheckDate(const std::string&, const std::string& value) {
    if (journal::ParseDay(value)) return "";
    return "\"" + value + "\" ist kein Datum. Geben Sie es als TT.MM.JJJJ oder JJJJ-MM-TT an.";
}

int Next(const Invocation& call) {
    std::string range = RangeOf(call);
    auto source = OpenNumberSource();
    std::cout << source->ReadNextNumberOf(range) << '\n';
    return 0;
}

int Draw(const Invocation& call) {
    int count = call.operands.empty() ? 1 : std::stoi(call.operands[0]);
    std::string range = RangeOf(call);
    auto source = OpenNumberSource();
    for (int i = 0; i < count; ++i)
        std::cout << source->DrawFrom(range, "Makro ").number << std::endl;
    return 0;
}

// The log a page at a time, so that a million rows need no more memory than one page; the
// columns as wide as the first page needs.
int Log(const Invocation&) {
    constexpr int64_t kPage = 10000;
    auto source = OpenNumberSource();
    std::optional<LogPage> page = source->ReadLogPage(0, kPage);
    if (!page) {
        std::string text = kNoLogYet;
        std::cout << text.replace(text.find("{log}"), 5, LogPath()) << '\n';
        return 0;
    }
    std::vector<std::vector<std::string>> first = {page->captions};
    first.insert(first.end(), page->rows.begin(), page->rows.end());
    std::vector<size_t> widths = PrintTable(first);
    for (int64_t at = kPage; static_cast<int64_t>(page->rows.size()) == kPage; at += kPage) {
        page = source->ReadLogPage(at, kPage);
        if (!page) break;
        PrintTable(page->rows, widths);
    }
    return 0;
}

int Check(const Invocation& call) {
    auto source = OpenNumberSource();
    if (call.Has("--rebuild")) {
        try {
            std::cerr << source->RebuildJournal() << '\n';
        } catch (const Error& refused) {
            return Refuse(refused.what());
        }
    }
    journal::CheckReport report =
        call.Has("--range") ? source->CheckRange(RangeOf(call)) : source->Check();
    std::cout << (call.Has("--csv") ? journal::FormatReportCsv(report)
                                    : journal::FormatReport(report));
    return report.Passed() ? 0 : 1;
}

int Void(const Invocation& call) {
    OpenNumberSource()->Void(call.operands[0], call.Value("--reason"), "vexo");
    std::cout << "Die Nummer " << call.operands[0] << " ist storniert.\n";
    return 0;
}

int Export(const Invocation& call) {
    ExportPeriod period;
    if (call.Has("--from")) period.from = journal::ParseDay(call.Value("--from"));
    if (call.Has("--to")) period.to = journal::ParseDay(call.Value("--to"));
    period.range = call.Value("--range");
    ExportResult result = OpenNumberSource()->Export(call.operands[0], period);
    std::cout << result.entries << " Einträge exportiert:\n";
    for (const std::string& file : result.files) std::cout << "  " << file << '\n';
    if (!result.report.Passed())
        std::cout << "Achtung: Die Prüfung des Journals hat Fehler gefunden (siehe "
                  << journal::kExportReport << ").\n";
    return 0;
}

}  // namespace vexo::tool
