#include <cctype>
#include <cstdlib>
#include <optional>

#include "addin_module.h"
#include "einvoice_issue.h"
#include "einvoice_messages.h"
#include "error.h"
#include "files.h"
#include "invoice_reader.h"
#include "messages.h"
#include "number_source.h"
#include "settings.h"

namespace vexo {
namespace {

using einvoice_document::DocumentInvoice;
using einvoice_document::NumberPlace;

// Where the problem's term was read or looked for; a line's term ("BG-25[2]/BT-146") by its
// own id.
std::string WhereOf(const std::string& term, const DocumentInvoice& invoice) {
    auto it = invoice.where.find(term);
    if (it != invoice.where.end()) return it->second;
    size_t at = term.rfind("BT-");
    if (at == std::string::npos) return "";
    size_t end = at + 3;
    while (end < term.size() && std::isdigit(static_cast<unsigned char>(term[end]))) ++end;
    it = invoice.where.find(term.substr(at, end - at));
    return it == invoice.where.end() ? "" : it->second;
}

std::string ProblemsText(const std::vector<einvoice::Problem>& problems,
                         const DocumentInvoice& invoice) {
    std::string text = messages::kEInvoiceProblems;
    for (const einvoice::Problem& p : problems) {
        text += "\r\n\r\n- " + p.term + " " + p.name + ": " + p.what;
        if (!p.value.empty()) text += " (im Dokument: " + p.value + ")";
        if (std::string where = WhereOf(p.term, invoice); !where.empty()) text += "\r\n  " + where;
    }
    return text;
}

std::string ReadProblemsText(const std::vector<std::string>& problems) {
    std::string text = messages::kEInvoiceProblems;
    for (const std::string& p : problems) text += "\r\n\r\n- " + p;
    return text;
}

int MajorVersion(const std::string& version) {
    return std::atoi(version.c_str());
}

}  // namespace

void TAddInModule::acEInvoiceExecute() noexcept {
    Guarded([this] { WriteEInvoice(DefaultHybridPdf()); });
}

void TAddInModule::acEInvoicePdfExecute() noexcept {
    Guarded([this] { WriteEInvoice(true); });
}

// The document as the host exports it, through a file in the data folder that is gone again
// afterwards.
std::string TAddInModule::ExportDocumentPdf() {
    files::CreateDirectories(GetDataFolder());
    const std::string path =
        GetDataFolder() + "E-Rechnung-Export " + HostAppName(host_kind_) + ".pdf";
    files::Remove(path);
    struct Gone {
        const std::string& path;
        ~Gone() { files::Remove(path); }
    } gone{path};
    host_.ExportPdf(path);
    std::optional<std::string> pdf = files::ReadAll(path);
    if (!pdf)
        throw Error(std::string(host_kind_ == ohaExcel ? "Excel" : "Word") +
                    " hat keine PDF-Datei geschrieben (" + path + ").");
    return *pdf;
}

// The number "Einfügen" stored in the document; empty when it has none.
std::string TAddInModule::NumberOfDocument() {
    auto properties = host_.ActiveDocumentProperties();
    if (!properties) return "";
    try {
        return properties->Value(kNumberProperty);
    } catch (const std::exception&) {
        return "";
    }
}

// Read and checked before a number is drawn, so a document that cannot become an e-invoice
// never uses one up. The hybrid carries the number in its pages, so the document is exported
// after the number is placed; an unnumbered document is exported once before as well, so that
// an export that is no PDF/A (Excel without Office's policy) is refused before any number is
// drawn.
void TAddInModule::WriteEInvoice(bool hybrid) {
    bool excel = host_kind_ == ohaExcel;
    if (host_kind_ != ohaExcel && host_kind_ != ohaWord) return;
    if (excel ? host_.WorkbookCount() == 0 : host_.DocumentCount() == 0)
        return Refuse(MessageKind::Plain, excel ? messages::kNoWorkbook : messages::kNoDocument);
    auto fields = host_.ActiveDocumentFields();
    if (!fields) throw Error(messages::kNoActiveDocument);
    bool controls = !excel && MajorVersion(host_.Version()) >= 12;
    DocumentInvoice invoice = einvoice_document::ReadDocumentInvoice(host_kind_, controls, *fields);
    if (!invoice.problems.empty())
        return Refuse(MessageKind::Warning, ReadProblemsText(invoice.problems));

    std::unique_ptr<EInvoiceLedger> ledger = open_einvoice_ledger_();
    if (auto problems = ledger->Check(invoice.json); !problems.empty())
        return Refuse(MessageKind::Warning, ProblemsText(problems, invoice));

    std::string number = NumberOfDocument();
    auto export_pdf = [&]() -> std::optional<std::string> {
        std::string pdf = ExportDocumentPdf();
        try {
            if (IsHybridInput(pdf)) return pdf;
            Refuse(MessageKind::Warning, excel ? messages::kExcelNotPdfA : messages::kWordNotPdfA);
        } catch (const Error& refused) {  // encrypted, damaged, a hybrid already
            Refuse(MessageKind::Warning,
                   std::string(messages::kEInvoiceNotWritten) + "\r\n" + refused.what());
        }
        return std::nullopt;
    };
    if (hybrid && number.empty() && !export_pdf()) return;
    if (number.empty()) {
        // Into the template's place for the number, else where "Einfügen" puts it.
        const NumberPlace& place = invoice.number;
        auto issue = [&](const std::string& label, auto&& put) {
            number = OpenNumberSource()->IssueFrom(
                insert_range_, [&] { return label + host_.Version(); }, put);
            WriteDocumentProperty(kNumberProperty, number);
        };
        switch (place.kind) {
            case NumberPlace::Kind::Cell:
                issue("Excel ", [&](const std::string& n) { fields->SetNamedCell(place.name, n); });
                break;
            case NumberPlace::Kind::Control:
                issue("Word ",
                      [&](const std::string& n) { fields->SetControlText(place.name, n); });
                break;
            case NumberPlace::Kind::FormField:
                issue("Word Formular ",
                      [&](const std::string& n) { host_.SetFormFieldResult(place.name, n); });
                break;
            case NumberPlace::Kind::Bookmark:
                issue("Word ",
                      [&](const std::string& n) { fields->SetBookmarkText(place.name, n); });
                break;
            case NumberPlace::Kind::None:
                if (excel)
                    InsertIntoWorkbook(insert_range_);
                else
                    InsertIntoDocument(insert_range_);
                number = NumberOfDocument();
                if (number.empty()) return;  // refused, as "Einfügen" refuses
                break;
        }
    }

    std::optional<std::string> pdf;
    if (hybrid && !(pdf = export_pdf())) return;

    std::string folder = fields->Folder();
    if (folder.empty()) folder = fields->DefaultFolder();
    EInvoiceLedger::Result result;
    try {
        result = ledger->Write(invoice.json, number, folder, "", pdf);
        if (result.outcome == EInvoiceLedger::Outcome::Replacement) {
            std::string question = std::string(messages::kEInvoiceReplace) + "\r\n\r\n" + number +
                                   ": " + result.message;
            auto reason = ui_.AskReplacementReason(question);
            if (!reason) return;
            result = ledger->Write(invoice.json, number, folder, *reason, pdf);
        }
    } catch (const Error& refused) {
        return Refuse(MessageKind::Warning,
                      std::string(messages::kEInvoiceNotWritten) + "\r\n" + refused.what());
    }
    ui_.ShowMessage(
        std::string(result.outcome == EInvoiceLedger::Outcome::Again
                        ? messages::kEInvoiceWrittenAgain
                        : (pdf ? messages::kEInvoicePdfWritten : messages::kEInvoiceWritten)) +
            "\r\n" + (pdf ? result.pdf_path + "\r\n" : "") + result.path,
        MessageKind::Information);
}

}  // namespace vexo
