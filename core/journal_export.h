#pragma once

#include <string>
#include <vector>

#include "journal.h"
#include "number_source.h"

// The journal for a tax auditor: the entries as CSV, index.xml after the GDPdU description
// standard ("Beschreibungsstandard für die Datenträgerüberlassung"), and the check report.
namespace vexo::journal {

inline constexpr char kExportTable[] = "vexojournal.csv";
inline constexpr char kExportIndex[] = "index.xml";
inline constexpr char kExportReport[] = "pruefbericht.txt";

// The three files' contents: entries of `period` (by local issue day) as CSV in the ANSI code
// page, its description, and the report of the whole journal.
struct ExportFiles {
    std::string table;
    std::string index_xml;
    std::string report;
    int64_t entries = 0;
};
ExportFiles ComposeExport(const std::vector<Entry>& entries, const ExportPeriod& period,
                          const CheckReport& report);

// Writes them into `folder` (created when missing). Throws vexo::Error when it cannot.
ExportResult WriteExport(const std::string& folder, const ExportFiles& files,
                         const CheckReport& report);

// "TT.MM.JJJJ" or "JJJJ-MM-TT" as a day; nullopt otherwise.
std::optional<LocalTime> ParseDay(const std::string& text);

}  // namespace vexo::journal
