// "E-Rechnung öffnen...": a received e-invoice picked in a file dialog, judged and archived as
// "vexo eingang" does, and shown in a new workbook or document made from the receiving
// template with its findings and verdict.
#include <cstdlib>

#include "addin_module.h"
#include "document_terms.h"
#include "error.h"
#include "file_names.h"
#include "files.h"
#include "incoming_ledger.h"
#include "module_version.h"
#include "number_source.h"
#include "received_document.h"
#include "received_file.h"

namespace vexo {

void TAddInModule::acOpenEInvoiceExecute() noexcept {
    Guarded([this] { OpenEInvoice(); });
}

std::string TAddInModule::ReceivingTemplatePath() const {
    std::string folder = template_folder_;
    if (folder.empty()) {
        std::string module = GetModuleFileNameText();
        size_t slash = module.find_last_of("\\/");
        folder = JoinPath(slash == std::string::npos ? std::string() : module.substr(0, slash),
                          einvoice_document::kTemplatesFolderName);
    }
    return JoinPath(folder, host_kind_ == ohaExcel ? einvoice_document::kReceivingWorkbookTemplate
                                                   : einvoice_document::kReceivingDocumentTemplate);
}

// Everything that can refuse comes before the document is made: a refused file leaves no
// document behind and nothing archived.
void TAddInModule::OpenEInvoice() {
    if (host_kind_ != ohaExcel && host_kind_ != ohaWord) return;
    if (host_kind_ == ohaWord && std::atoi(host_.Version().c_str()) < 12) {
        Refuse(MessageKind::Warning,
               "E-Rechnungen öffnet Vexo in Word 2007 und neuer; Word 2003 kann die Vorlage "
               "nicht öffnen. Prüfen Sie die Datei mit \"vexo eingang\".");
        return;
    }
    std::optional<std::string> path = ui_.PickEInvoiceFile();
    if (!path) return;
    std::string bytes;
    receive::Received received;
    try {
        bytes = receive::ReadReceivedFile(*path);
        received = receive::Judge(bytes);
    } catch (const Error& refused) {
        std::string text = refused.what();
        if (text.find(*path) == std::string::npos) text = *path + ": " + text;
        if (text.find("nichts archiviert") == std::string::npos)
            text += " Es wurde nichts archiviert.";
        Refuse(MessageKind::Error, text);
        return;
    }
    const std::string template_path = ReceivingTemplatePath();
    if (!files::Exists(template_path)) {
        Refuse(MessageKind::Error,
               "Die Vorlage " + template_path +
                   " fehlt; ohne sie kann Vexo die E-Rechnung nicht zeigen. Installieren Sie "
                   "Vexo erneut. Es wurde nichts archiviert.");
        return;
    }
    IncomingArchived archived;
    try {
        archived = OpenNumberSource()->ArchiveIncoming(receive::IncomingFileOf(
            std::move(bytes), received, HostAppName(HostKind) + HostVersion));
    } catch (const Error& refused) {
        Refuse(MessageKind::Error, refused.what());
        return;
    }
    std::string report =
        archived.same ? SameBytesText(archived.entry) : receive::ArchivedText(archived.entry);
    if (archived.same_number) report += "\n" + SameNumberText(*archived.same_number);
    report += "\n" + receive::VerdictLine(received);

    host_.NewDocumentFrom(template_path);
    std::unique_ptr<DocumentFields> fields = host_.ActiveDocumentFields();
    if (!fields)
        throw Error("Office hat das Dokument aus der Vorlage " + template_path +
                    " nicht geöffnet. " + report);
    einvoice_document::FillReceivedDocument(host_kind_, *fields, received);
    ui_.ShowMessage(report, received.Accepted() ? MessageKind::Information : MessageKind::Warning);
}

}  // namespace vexo
