#include "journal_export.h"

#include <cstdio>

#include "error.h"
#include "files.h"
#include "journal_check.h"
#include "journal_file.h"
#include "platform.h"
#include "text.h"

namespace vexo::journal {
namespace {

int DayKey(const LocalTime& t) {
    return t.year * 10000 + t.month * 100 + t.day;
}

std::string GermanDay(const LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.day, t.month, t.year);
    return text;
}

struct Column {
    const char* name;
    const char* description;
    enum { Numeric, Text, Date } type;
};

// The table's columns in file order; the first is the primary key.
const Column kColumns[] = {
    {"Folge", "Laufende Nummer des Eintrags im Journal", Column::Numeric},
    {"Art", "vergeben, nicht eingefügt, storniert, Zähler gesetzt oder übernommen", Column::Text},
    {"Nummer", "Rechnungsnummer", Column::Text},
    {"Zaehler", "Zählerstand, aus dem die Nummer gebildet wurde", Column::Numeric},
    {"Bereich", "Nummernkreis", Column::Text},
    {"Datum", "Tag der Vergabe (Ortszeit)", Column::Date},
    {"Uhrzeit", "Uhrzeit der Vergabe (Ortszeit, HH:MM:SS)", Column::Text},
    {"ZeitUTC", "Zeitpunkt der Vergabe in UTC", Column::Text},
    {"Anwendung", "Programm, das die Nummer bezog", Column::Text},
    {"Benutzer", "Windows-Benutzer", Column::Text},
    {"Computer", "Computername", Column::Text},
    {"Grund", "Grund der Stornierung oder des Fehlschlags", Column::Text},
    {"Bezug", "Bei Stornierung: Folge des stornierten Eintrags", Column::Numeric},
    {"Pruefsumme", "SHA-256 über den vorigen Eintrag und diesen (Hash-Kette)", Column::Text},
};

std::string TableRow(const Entry& e) {
    std::string time = FormatLogTime(e.local_time);
    std::string row = std::to_string(e.sequence) + ";" + Quote(KindText(e.kind)) + ";" +
                      Quote(e.number) + ";" + std::to_string(e.counter) + ";" + Quote(e.range) +
                      ";" + GermanDay(e.local_time) + ";" + time.substr(11) + ";" +
                      FormatUtcTime(e.utc_time) + ";" + Quote(e.application) + ";" + Quote(e.user) +
                      ";" + Quote(e.machine) + ";" + Quote(e.reason) + ";" +
                      std::to_string(e.refers_to) + ";" + e.hash;
    return ToAnsi(row) + "\r\n";
}

std::string IndexXml(const ExportPeriod& period, size_t header_bytes, const std::string& from,
                     const std::string& to) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE DataSet SYSTEM \"gdpdu-01-09-2004.dtd\">\r\n"
        "<DataSet>\r\n"
        "  <Version>1.0</Version>\r\n"
        "  <DataSupplier>\r\n"
        "    <Name>" +
        XmlEscaped(CurrentPlatform().LogonUserName()) +
        "</Name>\r\n"
        "    <Location>" +
        XmlEscaped(CurrentPlatform().MachineName()) +
        "</Location>\r\n"
        "    <Comment>Journal der Rechnungsnummern aus Vexo</Comment>\r\n"
        "  </DataSupplier>\r\n"
        "  <Media>\r\n"
        "    <Name>Vexo Journal</Name>\r\n"
        "    <Table>\r\n"
        "      <URL>" +
        std::string(kExportTable) +
        "</URL>\r\n"
        "      <Name>Journal</Name>\r\n"
        "      <Description>Jede vergebene, stornierte oder nicht eingefügte Rechnungsnummer, "
        "verkettet durch SHA-256</Description>\r\n";
    if (!from.empty()) {
        x += "      <Validity>\r\n        <Range>\r\n          <From>" + from + "</From>\r\n";
        if (!to.empty()) x += "          <To>" + to + "</To>\r\n";
        x += "        </Range>\r\n        <Format>DD.MM.YYYY</Format>\r\n      </Validity>\r\n";
    }
    (void)period;
    x += "      <ANSI/>\r\n"
         "      <DecimalSymbol>,</DecimalSymbol>\r\n"
         "      <DigitGroupingSymbol>.</DigitGroupingSymbol>\r\n"
         "      <SkipNumBytes>" +
         std::to_string(header_bytes) +
         "</SkipNumBytes>\r\n"
         "      <VariableLength>\r\n"
         "        <ColumnDelimiter>;</ColumnDelimiter>\r\n"
         "        <RecordDelimiter>&#13;&#10;</RecordDelimiter>\r\n"
         "        <TextEncapsulator>\"</TextEncapsulator>\r\n";
    bool first = true;
    for (const Column& c : kColumns) {
        const char* element = first ? "VariablePrimaryKey" : "VariableColumn";
        first = false;
        x += std::string("        <") + element + ">\r\n          <Name>" + c.name +
             "</Name>\r\n          <Description>" + XmlEscaped(c.description) +
             "</Description>\r\n";
        switch (c.type) {
            case Column::Numeric: x += "          <Numeric/>\r\n"; break;
            case Column::Text: x += "          <AlphaNumeric/>\r\n"; break;
            case Column::Date:
                x += "          <Date>\r\n            <Format>DD.MM.YYYY</Format>\r\n"
                     "          </Date>\r\n";
                break;
        }
        x += std::string("        </") + element + ">\r\n";
    }
    x += "      </VariableLength>\r\n    </Table>\r\n  </Media>\r\n</DataSet>\r\n";
    return x;
}

}  // namespace

std::optional<LocalTime> ParseDay(const std::string& text) {
    int a = 0, b = 0, c = 0;
    char s1 = 0, s2 = 0;
    LocalTime t;
    if (text.size() == 10 &&
        std::sscanf(text.c_str(), "%2d%c%2d%c%4d", &a, &s1, &b, &s2, &c) == 5 && s1 == '.' &&
        s2 == '.') {
        t.day = a, t.month = b, t.year = c;
    } else if (text.size() == 10 &&
               std::sscanf(text.c_str(), "%4d%c%2d%c%2d", &c, &s1, &b, &s2, &a) == 5 && s1 == '-' &&
               s2 == '-') {
        t.year = c, t.month = b, t.day = a;
    } else {
        return std::nullopt;
    }
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1900 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1])
        return std::nullopt;
    return t;
}

ExportFiles ComposeExport(const std::vector<Entry>& entries, const ExportPeriod& period,
                          const CheckReport& report) {
    ExportFiles out;
    std::string header;
    for (const Column& c : kColumns) header += (header.empty() ? "" : ";") + std::string(c.name);
    out.table = ToAnsi(header) + "\r\n";
    size_t header_bytes = out.table.size();
    for (const Entry& e : entries) {
        int day = DayKey(e.local_time);
        if (period.from && day < DayKey(*period.from)) continue;
        if (period.to && day > DayKey(*period.to)) continue;
        out.table += TableRow(e);
        ++out.entries;
    }
    std::string from = period.from ? GermanDay(*period.from) : "";
    std::string to = period.to ? GermanDay(*period.to) : "";
    if (from.empty() && !to.empty()) from = "01.01.1900";
    out.index_xml = IndexXml(period, header_bytes, from, to);
    out.report = ToAnsi("Prüfbericht des Vexo-Journals (alle Einträge)\n\n" + FormatReport(report));
    std::string crlf;
    for (char ch : out.report) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    out.report = crlf;
    return out;
}

ExportResult WriteExport(const std::string& folder, const ExportFiles& files,
                         const CheckReport& report) {
    if (!files::CreateDirectories(folder))
        throw Error("Der Ordner " + folder + " kann nicht angelegt werden.");
    std::string base = folder;
    if (base.back() != kPathSeparator && base.back() != '/') base += kPathSeparator;
    ExportResult result;
    const std::pair<const char*, const std::string*> written[] = {{kExportTable, &files.table},
                                                                  {kExportIndex, &files.index_xml},
                                                                  {kExportReport, &files.report}};
    for (const auto& [name, content] : written) {
        std::string path = base + name;
        if (!files::ReplaceAtomically(path, *content))
            throw Error("In " + path + " kann nicht geschrieben werden.");
        result.files.push_back(path);
    }
    result.entries = files.entries;
    result.report = report;
    return result;
}

}  // namespace vexo::journal
