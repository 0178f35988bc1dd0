#pragma once

// The texts of "E-Rechnung".
namespace vexo::messages {

inline constexpr char kEInvoiceProblems[] =
    "Aus diesem Dokument kann keine E-Rechnung erstellt werden:";
inline constexpr char kEInvoiceNotWritten[] = "Die E-Rechnung wurde nicht geschrieben:";
inline constexpr char kEInvoiceWritten[] = "Die E-Rechnung ist gespeichert:";
inline constexpr char kEInvoiceWrittenAgain[] =
    "Die E-Rechnung ist unverändert und wurde erneut gespeichert:";
inline constexpr char kEInvoicePdfWritten[] = "Die E-Rechnung ist als PDF/A-3 gespeichert:";
// Excel exports PDF/A only by Office's policy; Word is asked for one by the export itself.
inline constexpr char kExcelNotPdfA[] =
    "Excel hat die Arbeitsmappe nicht als PDF/A exportiert. Eine PDF-E-Rechnung (ZUGFeRD) "
    "entsteht nur aus einem PDF/A.\r\n\r\n"
    "Der Administrator schaltet den PDF/A-Export von Office ein: die Richtlinie "
    "\"UseISO19005-1\" = 1 (DWORD) unter HKEY_CURRENT_USER oder HKEY_LOCAL_MACHINE\\Software\\"
    "Policies\\Microsoft\\Office\\<Version>\\Common\\FixedFormat, oder bei der Installation "
    "von Vexo die Eigenschaft PDFA=1.\r\n\r\n"
    "Es wurde nichts geschrieben und nichts verbucht; \"E-Rechnung\" schreibt die XML allein.";
inline constexpr char kWordNotPdfA[] =
    "Word hat das Dokument nicht als PDF/A exportiert; eine PDF-E-Rechnung (ZUGFeRD) entsteht "
    "nur aus einem PDF/A. Es wurde nichts geschrieben und nichts verbucht.";
inline constexpr char kEInvoiceReplace[] =
    "Zu dieser Rechnungsnummer ist bereits eine E-Rechnung mit anderem Inhalt festgehalten.\r\n"
    "Soll sie ersetzt werden? Beide bleiben im Journal; geben Sie den Grund der Änderung an.";

}  // namespace vexo::messages
