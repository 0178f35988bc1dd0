#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journal.h"
#include "number_source.h"

// The journal for a tax auditor: the entries as CSV, index.xml after the GDPdU description
// standard ("Beschreibungsstandard für die Datenträgerüberlassung"), and the check report.
namespace vexo::journal {

inline constexpr char kExportTable[] = "vexojournal.csv";
inline constexpr char kExportIndex[] = "index.xml";
inline constexpr char kExportReport[] = "pruefbericht.txt";
inline constexpr char kExportEInvoices[] = "erechnungen.csv";
inline constexpr char kExportIncoming[] = "eingang.csv";
// The DTD index.xml names, written beside it: auditors' import tools look for it there.
inline constexpr char kExportDtd[] = "gdpdu-01-09-2004.dtd";
extern const char kGdpduDtd[];

// The three files' contents: entries of `period` (by local issue day) as CSV in the ANSI code
// page, its description, and the report of the whole journal.
struct ExportFiles {
    std::string table;
    std::string index_xml;
    std::string report;
    int64_t entries = 0;
    // The e-invoices: their table (empty when there are none) and each XML (and hybrid PDF) by
    // its path relative to the folder ("E-Rechnungen/RE-0001.xml").
    std::string einvoice_table;
    // The received e-invoices' table (empty when there are none); their originals stand
    // among `documents` ("Eingang/000012 RE-4711.xml").
    std::string incoming_table;
    std::vector<std::pair<std::string, std::string>> documents;
};
ExportFiles ComposeExport(const std::vector<Entry>& entries, const ExportPeriod& period,
                          const CheckReport& report);

// What an export carries besides the journal: the business as DataSupplier (the seller's name
// BT-27 and place BT-37; the Windows user and computer without them) and the archived XML of
// each "E-Rechnung" entry of the period (nullopt: missing, left out and named by the report).
struct ExportExtras {
    std::string supplier_name;
    std::string supplier_location;
    std::function<Archived(const Entry&)> read_archived;  // the XML and the hybrid PDF
};
ExportFiles ComposeExport(const std::vector<Entry>& entries, const ExportPeriod& period,
                          const CheckReport& report, const ExportExtras& extras);
// The extras from a source's own archive and seller settings.
ExportExtras ExportExtrasOf(NumberSource& source);

// Writes them into `folder` (created when missing). Throws vexo::Error when it cannot.
ExportResult WriteExport(const std::string& folder, const ExportFiles& files,
                         const CheckReport& report);

// "TT.MM.JJJJ" or "JJJJ-MM-TT" as a day; nullopt otherwise.
std::optional<LocalTime> ParseDay(const std::string& text);

}  // namespace vexo::journal
