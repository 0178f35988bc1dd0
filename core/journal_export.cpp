#include "journal_export.h"

#include <cstdio>

#include "einvoice_ledger.h"
#include "error.h"
#include "files.h"
#include "incoming_ledger.h"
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
    {"Art",
     "vergeben, nicht eingefügt, storniert, Zähler gesetzt, übernommen, E-Rechnung oder Eingang "
     "(eine empfangene E-Rechnung)",
     Column::Text},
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

// The e-invoices' table: one row per "E-Rechnung" entry of the period, the XML by its path.
const Column kEInvoiceColumns[] = {
    {"Folge", "Laufende Nummer des Eintrags \"E-Rechnung\" im Journal", Column::Numeric},
    {"Nummer", "Rechnungsnummer (BT-1)", Column::Text},
    {"Bezug", "Folge des Eintrags, der die Nummer vergab", Column::Numeric},
    {"Datum", "Tag der Verbuchung (Ortszeit)", Column::Date},
    {"Datei", "Die E-Rechnung (XML), Pfad relativ zu index.xml", Column::Text},
    {"SHA256", "SHA-256 der XML-Datei, wie im Journal verbucht", Column::Text},
    {"Grund", "Bei einer ersetzten E-Rechnung: warum", Column::Text},
    {"PDF", "Die hybride PDF/A-3 (ZUGFeRD), Pfad relativ zu index.xml; leer ohne", Column::Text},
    {"SHA256_PDF", "SHA-256 der PDF-Datei, wie im Journal verbucht", Column::Text},
};

std::string EInvoiceRow(const Entry& e) {
    std::string row =
        std::to_string(e.sequence) + ";" + Quote(e.number) + ";" + std::to_string(e.refers_to) +
        ";" + GermanDay(e.local_time) + ";" +
        Quote(std::string(kArchiveFolderName) + "/" + e.file) + ";" + e.file_sha256 + ";" +
        Quote(e.reason) + ";" +
        (e.pdf_file.empty()
             ? std::string(";")
             : Quote(std::string(kArchiveFolderName) + "/" + e.pdf_file) + ";" + e.pdf_sha256);
    return ToAnsi(row) + "\r\n";
}

// The received e-invoices' table: one row per "Eingang" entry of the period, the original by
// its path.
const Column kIncomingColumns[] = {
    {"Folge", "Laufende Nummer des Eintrags \"Eingang\" im Journal", Column::Numeric},
    {"Datum", "Tag der Archivierung (Ortszeit)", Column::Date},
    {"Absender", "Verkäufer (BT-27)", Column::Text},
    {"Nummer", "Rechnungsnummer des Absenders (BT-1)", Column::Text},
    {"Rechnungsdatum", "Rechnungsdatum (BT-2, JJJJ-MM-TT)", Column::Text},
    {"Betrag", "Rechnungsbetrag einschließlich Umsatzsteuer (BT-112)", Column::Text},
    {"Waehrung", "Währung (BT-5)", Column::Text},
    {"Profil", "Profil nach der Spezifikationskennung (BT-24)", Column::Text},
    {"Ergebnis", "Ergebnis der Prüfung beim Eingang", Column::Text},
    {"Regeln", "Die angewandten Regeln und ihre Versionen", Column::Text},
    {"Datei", "Die Datei, wie sie einging, Pfad relativ zu index.xml", Column::Text},
    {"SHA256", "SHA-256 der Datei, wie im Journal verbucht", Column::Text},
};

std::string IncomingRow(const Entry& e) {
    const IncomingFacts f = FactsOf(e);
    std::string row = std::to_string(e.sequence) + ";" + GermanDay(e.local_time) + ";" +
                      Quote(f.sender) + ";" + Quote(e.number) + ";" + Quote(f.date) + ";" +
                      Quote(f.total) + ";" + Quote(f.currency) + ";" + Quote(f.profile) + ";" +
                      Quote(f.verdict) + ";" + Quote(f.rules) + ";" +
                      Quote(std::string(kIncomingFolderName) + "/" + e.file) + ";" + e.file_sha256;
    return ToAnsi(row) + "\r\n";
}

template <size_t N>
std::string HeaderOf(const Column (&columns)[N]) {
    std::string header;
    for (const Column& c : columns) header += (header.empty() ? "" : ";") + std::string(c.name);
    return ToAnsi(header) + "\r\n";
}

// One Table of index.xml: CSV in ANSI with a header line of `header_bytes`.
template <size_t N>
std::string TableXml(const char* url, const char* name, const char* description,
                     const std::string& from, const std::string& to, size_t header_bytes,
                     const Column (&columns)[N]) {
    std::string x = std::string("    <Table>\r\n      <URL>") + url + "</URL>\r\n      <Name>" +
                    name + "</Name>\r\n      <Description>" + XmlEscaped(description) +
                    "</Description>\r\n";
    if (!from.empty()) {
        x += "      <Validity>\r\n        <Range>\r\n          <From>" + from + "</From>\r\n";
        if (!to.empty()) x += "          <To>" + to + "</To>\r\n";
        x += "        </Range>\r\n        <Format>DD.MM.YYYY</Format>\r\n      </Validity>\r\n";
    }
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
    for (const Column& c : columns) {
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
    x += "      </VariableLength>\r\n    </Table>\r\n";
    return x;
}

std::string IndexXml(const std::string& from, const std::string& to, size_t header_bytes,
                     const ExportExtras& extras, bool einvoices, bool incoming) {
    // The business, when the seller settings name it; else who and where exported.
    bool business = !extras.supplier_name.empty();
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE DataSet SYSTEM \"" +
        std::string(kExportDtd) +
        "\">\r\n"
        "<DataSet>\r\n"
        "  <Version>1.0</Version>\r\n"
        "  <DataSupplier>\r\n"
        "    <Name>" +
        XmlEscaped(business ? extras.supplier_name : CurrentPlatform().LogonUserName()) +
        "</Name>\r\n"
        "    <Location>" +
        XmlEscaped(business ? extras.supplier_location : CurrentPlatform().MachineName()) +
        "</Location>\r\n"
        "    <Comment>Journal der Rechnungsnummern aus Vexo</Comment>\r\n"
        "  </DataSupplier>\r\n"
        "  <Media>\r\n"
        "    <Name>Vexo Journal</Name>\r\n" +
        TableXml(kExportTable, "Journal",
                 "Jede vergebene, stornierte oder nicht eingefügte Rechnungsnummer, verkettet "
                 "durch SHA-256",
                 from, to, header_bytes, kColumns);
    if (einvoices)
        x += TableXml(kExportEInvoices, "E-Rechnungen",
                      "Die verbuchten E-Rechnungen (XML im Ordner E-Rechnungen) mit ihrer "
                      "Prüfsumme aus dem Journal",
                      from, to, HeaderOf(kEInvoiceColumns).size(), kEInvoiceColumns);
    if (incoming)
        x += TableXml(kExportIncoming, "Eingang",
                      "Die empfangenen E-Rechnungen (im Ordner Eingang, wie sie eingingen) mit "
                      "ihrer Prüfsumme und dem Ergebnis der Prüfung aus dem Journal",
                      from, to, HeaderOf(kIncomingColumns).size(), kIncomingColumns);
    x += "  </Media>\r\n</DataSet>\r\n";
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
    return ComposeExport(entries, period, report, {});
}

ExportFiles ComposeExport(const std::vector<Entry>& entries, const ExportPeriod& period,
                          const CheckReport& report, const ExportExtras& extras) {
    ExportFiles out;
    out.table = HeaderOf(kColumns);
    size_t header_bytes = out.table.size();
    std::string einvoices, incoming;
    for (const Entry& e : entries) {
        int day = DayKey(e.local_time);
        if (period.from && day < DayKey(*period.from)) continue;
        if (period.to && day > DayKey(*period.to)) continue;
        out.table += TableRow(e);
        ++out.entries;
        if (e.kind == Kind::Incoming && extras.read_archived) {
            incoming += IncomingRow(e);
            if (auto original = extras.read_archived(e).xml)
                out.documents.push_back(
                    {std::string(kIncomingFolderName) + "/" + e.file, *original});
            continue;
        }
        if (e.kind != Kind::EInvoice || !extras.read_archived) continue;
        einvoices += EInvoiceRow(e);
        Archived archived = extras.read_archived(e);
        if (archived.xml)
            out.documents.push_back(
                {std::string(kArchiveFolderName) + "/" + e.file, *archived.xml});
        if (archived.pdf)
            out.documents.push_back(
                {std::string(kArchiveFolderName) + "/" + e.pdf_file, *archived.pdf});
    }
    if (!einvoices.empty()) out.einvoice_table = HeaderOf(kEInvoiceColumns) + einvoices;
    if (!incoming.empty()) out.incoming_table = HeaderOf(kIncomingColumns) + incoming;
    std::string from = period.from ? GermanDay(*period.from) : "";
    std::string to = period.to ? GermanDay(*period.to) : "";
    if (from.empty() && !to.empty()) from = "01.01.1900";
    out.index_xml = IndexXml(from, to, header_bytes, extras, !einvoices.empty(), !incoming.empty());
    out.report = ToAnsi("Prüfbericht des Vexo-Journals (alle Einträge)\n\n" + FormatReport(report));
    std::string crlf;
    for (char ch : out.report) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    out.report = crlf;
    return out;
}

ExportExtras ExportExtrasOf(NumberSource& source) {
    ExportExtras extras;
    extras.read_archived = [&source](const Entry& e) { return source.ReadArchived(e); };
    try {
        SellerTerms seller = source.ReadSellerTerms();
        extras.supplier_name = seller["BT-27"];
        extras.supplier_location = seller["BT-37"];
    } catch (const Error&) {
        // No seller settings to be had: the export names who and where, as before.
    }
    return extras;
}

ExportResult WriteExport(const std::string& folder, const ExportFiles& files,
                         const CheckReport& report) {
    if (!files::CreateDirectories(folder))
        throw Error("Der Ordner " + folder + " kann nicht angelegt werden.");
    std::string base = folder;
    if (base.back() != kPathSeparator && base.back() != '/') base += kPathSeparator;
    ExportResult result;
    const std::string dtd = kGdpduDtd;
    std::vector<std::pair<std::string, const std::string*>> written = {
        {kExportTable, &files.table},
        {kExportIndex, &files.index_xml},
        {kExportReport, &files.report},
        {kExportDtd, &dtd}};
    if (!files.einvoice_table.empty()) written.push_back({kExportEInvoices, &files.einvoice_table});
    if (!files.incoming_table.empty()) written.push_back({kExportIncoming, &files.incoming_table});
    for (const auto& [name, content] : files.documents) {
        const std::string sub = base + name.substr(0, name.find('/'));
        if (!files::CreateDirectories(sub))
            throw Error("Der Ordner " + sub + " kann nicht angelegt werden.");
    }
    for (const auto& [name, content] : files.documents) written.push_back({name, &content});
    for (const auto& [name, content] : written) {
        std::string path = base + name;
        if (kPathSeparator != '/')
            for (char& c : path)
                if (c == '/') c = kPathSeparator;
        if (!files::ReplaceAtomically(path, *content))
            throw Error("In " + path + " kann nicht geschrieben werden.");
        result.files.push_back(path);
    }
    result.entries = files.entries;
    result.report = report;
    return result;
}

// The DTD of the GDPdU description standard ("Beschreibungsstandard zur
// Datenträgerüberlassung", version of 1 September 2004), element by element as published.
const char kGdpduDtd[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- GDPdU Beschreibungsstandard, gdpdu-01-09-2004.dtd -->\r\n"
    "<!ELEMENT Version (#PCDATA)>\r\n"
    "<!ELEMENT Location (#PCDATA)>\r\n"
    "<!ELEMENT Comment (#PCDATA)>\r\n"
    "<!ELEMENT Length (#PCDATA)>\r\n"
    "<!ELEMENT References (#PCDATA)>\r\n"
    "<!ELEMENT From (#PCDATA)>\r\n"
    "<!ELEMENT To (#PCDATA)>\r\n"
    "<!ELEMENT AcceptNoTables (#PCDATA)>\r\n"
    "<!ELEMENT Alias (From, To)>\r\n"
    "<!ELEMENT MaxLength (#PCDATA)>\r\n"
    "<!ELEMENT TextEncapsulator (#PCDATA)>\r\n"
    "<!ELEMENT Accuracy (#PCDATA)>\r\n"
    "<!ELEMENT ImpliedAccuracy (#PCDATA)>\r\n"
    "<!ELEMENT Format (#PCDATA)>\r\n"
    "<!ELEMENT DecimalSymbol (#PCDATA)>\r\n"
    "<!ELEMENT DigitGroupingSymbol (#PCDATA)>\r\n"
    "<!ELEMENT Command (#PCDATA)>\r\n"
    "<!ELEMENT URL (#PCDATA)>\r\n"
    "<!ELEMENT Description (#PCDATA)>\r\n"
    "<!ELEMENT Name (#PCDATA)>\r\n"
    "<!ELEMENT Epoch (#PCDATA)>\r\n"
    "<!ELEMENT ColumnDelimiter (#PCDATA)>\r\n"
    "<!ELEMENT RecordDelimiter (#PCDATA)>\r\n"
    "<!ELEMENT SkipNumBytes (#PCDATA)>\r\n"
    "<!ELEMENT Extension (Name, URL)>\r\n"
    "<!ELEMENT Range (From, (To | Length)?)>\r\n"
    "<!ELEMENT FixedRange (From, (To | Length))>\r\n"
    "<!ELEMENT DataSet (Extension*, Version, DataSupplier?, Command*, Media+, Command*)>\r\n"
    "<!ELEMENT AlphaNumeric EMPTY>\r\n"
    "<!ELEMENT Date (Format?)>\r\n"
    "<!ELEMENT Numeric ((ImpliedAccuracy | Accuracy)?)>\r\n"
    "<!ELEMENT ANSI EMPTY>\r\n"
    "<!ELEMENT Macintosh EMPTY>\r\n"
    "<!ELEMENT OEM EMPTY>\r\n"
    "<!ELEMENT UTF16 EMPTY>\r\n"
    "<!ELEMENT UTF7 EMPTY>\r\n"
    "<!ELEMENT UTF8 EMPTY>\r\n"
    "<!ELEMENT FixedLength ((Length | RecordDelimiter)?, ((FixedPrimaryKey+, FixedColumn*) | "
    "(FixedColumn+)), ForeignKey*)>\r\n"
    "<!ELEMENT FixedColumn (Name, Description?, (Numeric | AlphaNumeric | Date), Map*, "
    "FixedRange)>\r\n"
    "<!ELEMENT FixedPrimaryKey (Name, Description?, (Numeric | AlphaNumeric | Date), Map*, "
    "FixedRange)>\r\n"
    "<!ELEMENT VariableLength (ColumnDelimiter?, RecordDelimiter?, TextEncapsulator?, "
    "((VariablePrimaryKey+, VariableColumn*) | (VariableColumn+)), ForeignKey*)>\r\n"
    "<!ELEMENT VariableColumn (Name, Description?, (Numeric | (AlphaNumeric, MaxLength?) | "
    "Date), Map*)>\r\n"
    "<!ELEMENT VariablePrimaryKey (Name, Description?, (Numeric | (AlphaNumeric, MaxLength?) | "
    "Date), Map*)>\r\n"
    "<!ELEMENT DataSupplier (Name, Location, Comment)>\r\n"
    "<!ELEMENT Media (Name, Command*, Table*, Command*, AcceptNoTables?)>\r\n"
    "<!ELEMENT Table (URL, Name?, Description?, Validity?, (ANSI | Macintosh | OEM | UTF16 | "
    "UTF7 | UTF8)?, (DecimalSymbol, DigitGroupingSymbol)?, SkipNumBytes?, Range?, Epoch?, "
    "(VariableLength | FixedLength))>\r\n"
    "<!ELEMENT ForeignKey (Name+, References, Alias*)>\r\n"
    "<!ELEMENT Map (Description?, From, To)>\r\n"
    "<!ELEMENT Validity (Range, Format?)>\r\n";

}  // namespace vexo::journal
