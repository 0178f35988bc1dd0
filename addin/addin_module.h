#pragma once

// The add-in module, TAddInModule: one class whose parts lie in the files of their job.
//   addin_module.h/.cpp   the class, start-up, button states, dispatch of clicks and host events,
//                         the dialogs' actions
//   commands.h            the command table that the clicks, states, bar and ribbon come from
//   command_spec.h        what a command entry holds
//   insert_command.cpp    "Einfügen": the insert gate, the re-arm tick, the insert per host
//   save_command.cpp      "Speichern unter": Save As per host
//   save_paths.h/.cpp     file and folder names for saving InfoPath forms
//   document_property.cpp the document property "VexoCounter"
//   einvoice_command.cpp  "E-Rechnung" and "E-Rechnung (PDF)": the invoice read from the
//                         document, numbered, checked, written beside it (with the document's
//                         own PDF/A export as the hybrid) and recorded
//   invoice_reader.h/.cpp the document's invoice as FILE.json, with where each term stands
//   document_terms.h/.cpp the terms a document names, with their German aliases
//   document_values.h/.cpp cell and text values as FILE.json's decimals and dates
//   seller_block.h/.cpp   the seller's block of a document made from a writing template
//   receive_command.cpp   "E-Rechnung öffnen": a received e-invoice judged, archived and shown
//   received_document.h/.cpp the received invoice and its check put into the receiving template
//   einvoice_ledger.h/.cpp the invoice model and the ledger behind "E-Rechnung"
//   host_state.h/.cpp     the process's host kind and version
//   messages.h            the refusals of insert and save
//   office_host.h, document_fields.h, command_surface.h, ui_services.h
//                         what the module needs of Office, of the buttons and of the UI;
//                         addin/com/ implements them over the real Office
#include <exception>
#include <string>
#include <vector>

#include "command_spec.h"
#include "command_surface.h"
#include "einvoice_ledger.h"
#include "host_state.h"
#include "office_host.h"
#include "ranges.h"
#include "ui_services.h"

namespace vexo {

// One of the module's actions: executing it runs its handler only while it is enabled. Only
// acInsert ever changes its state.
class TAction {
public:
    bool Enabled() const { return enabled_; }

private:
    friend class TAddInModule;
    bool enabled_ = true;
};

inline constexpr int kInsertRearmMs = 500;
inline constexpr char kNumberProperty[] = "VexoCounter";
inline constexpr char kNumberPropertyFallback[] = "Rechnung";

// The text of the error box for a failure that escaped a handler:
// "Vexo Add-In error: the add-in has fired an exception." CR LF and the failure's message.
std::string FormatAddInError(const std::string& message);

// The add-in module inside one Office host: owns the state of the command bar and ribbon
// buttons and of the actions, and carries out the commands on the host. Everything runs on the
// host's user-interface thread.
//
// The handlers the glue calls (start-up, clicks, ribbon, host events, timer, actions) are
// noexcept: a failure ends the handler at the failing step, keeps what was done and is shown
// through UiServices::ShowError with FormatAddInError's text.
class TAddInModule {
public:
    TAddInModule(TadxOfficeHostApp host_kind, OfficeHost& host, CommandSurface& surface,
                 UiServices& ui);
    TAddInModule(const TAddInModule&) = delete;
    TAddInModule& operator=(const TAddInModule&) = delete;

    TadxOfficeHostApp host_kind() const { return host_kind_; }

    // Start-up: records HostKind and HostVersion, creates the data folder and shows the button
    // "InfoPath..." in InfoPath only; stops at the first failing step.
    void adxCOMAddInModuleAddInInitialize() noexcept;

    // Command-bar button `index` was clicked: runs its command's handler directly, as the
    // classic bar does (no action consulted; Insert goes through its gate).
    void CommandBarButtonClick(int index) noexcept;
    // The ribbon handlers; each executes its action.
    void adxRibbonTab1Controls1Controls0Controls0Click() noexcept;  // Speichern: acSave
    void adxRibbonTab1Controls0Controls0Controls0Click() noexcept;  // Einfügen: acCallInsert
    void adxRibbonTab1Controls0Controls0Controls1Click() noexcept;  // Einstellungen: acOptions
    void adxRibbonTab1Controls1Controls0Controls2Click() noexcept;  // Logfile: acLogfile
    void adxRibbonTab1Controls0Controls0Controls2Click() noexcept;  // Über Vexo: acInfo
    // The same by position; unknown positions do nothing.
    void RibbonButtonClick(int group, int button) noexcept;
    // An entry of a per-range button's menu: executes the button's action with range `range`
    // of MenuRanges(), so the entry passes the same gate as the button. Unknown entries do
    // nothing.
    void RibbonRangeClick(int group, int button, int range) noexcept;

    // An entry of a per-range bar button's pop-up: runs the button's handler with range `range`
    // of MenuRanges(), as the button runs its own.
    void CommandBarRangeClick(int index, int range) noexcept;

    // The active ranges, "Standard" first, as start-up read them: the menu entries of
    // per-range buttons. Only "Standard" (or none, before start-up): no menu at all.
    const std::vector<std::string>& MenuRanges() const noexcept { return menu_ranges_; }
    // The range the button "Einfügen" itself issues from: the one an insert last issued from in
    // this host (the split button's last choice), else "Standard".
    const std::string& InsertRange() const noexcept { return insert_range_; }
    // A ribbon button's click: executes its command's action.
    void ExecuteCommand(int command) noexcept;
    // A ribbon menu entry's click: executes its command's action with `range`.
    void ExecuteCommandFrom(int command, const std::string& range) noexcept;

    // Host events: a closing document disables Save and Insert, the others enable them. A new
    // workbook or document made from a writing template gets the seller's block filled from the
    // seller settings (seller_block.h).
    void adxWordAppEvents1DocumentBeforeClose() noexcept;
    void adxWordAppEvents1NewDocument() noexcept;
    void adxWordAppEvents1DocumentOpen() noexcept;
    void adxWordAppEvents1WindowSelectionChange() noexcept;
    void adxExcelAppEvents1WorkbookBeforeClose() noexcept;
    void adxExcelAppEvents1NewWorkbook() noexcept;
    void adxExcelAppEvents1WorkbookOpen() noexcept;
    void adxExcelAppEvents1SheetSelectionChange() noexcept;

    // The one-shot re-arm tick, kInsertRearmMs after an insert started.
    void timResetInsertTimer() noexcept;

    // Action handlers. acCallInsertExecute is the gate: it inserts only while acInsert is
    // enabled. Without a range they issue from InsertRange(); a menu or pop-up entry names its
    // range, and the insert from it makes it the host's last choice.
    void acSaveExecute() noexcept;
    void acCallInsertExecute() noexcept;
    void acCallInsertExecute(const std::string& range) noexcept;
    void acInsertExecute() noexcept;
    void acInsertExecute(const std::string& range) noexcept;
    void acOptionsExecute() noexcept;
    void acLogfileExecute() noexcept;
    void acInfoPathSettingsExecute() noexcept;
    void acInfoExecute() noexcept;

    TAction acSave, acInsert, acCallInsert, acOptions, acLogfile, acInfoPathSettings, acInfo;

    // "E-Rechnung": the e-invoice of the active workbook or document, as XML or, where the
    // seller settings say so ([E-Rechnung] PDF), with its hybrid PDF too; "E-Rechnung (PDF)"
    // always with the hybrid.
    void acEInvoiceExecute() noexcept;
    void acEInvoicePdfExecute() noexcept;
    TAction acEInvoice, acEInvoicePdf;
    // "E-Rechnung öffnen": a received e-invoice (XML or hybrid PDF) picked, judged, archived
    // and shown in a new workbook or document of the receiving template, with its check.
    void acOpenEInvoiceExecute() noexcept;
    TAction acOpenEInvoice;
    // The folder of the templates; kTemplatesFolderName beside the module unless set.
    void SetTemplateFolder(std::string folder) { template_folder_ = std::move(folder); }
    // Where "E-Rechnung" checks and records; OpenEInvoiceLedger unless set.
    void SetEInvoiceLedger(OpenEInvoiceLedgerFn open) { open_einvoice_ledger_ = std::move(open); }

    // Button states for the surface; false for positions that do not exist.
    bool BarButtonEnabled(int index) const noexcept;
    bool BarButtonVisible(int index) const noexcept;
    bool RibbonButtonEnabled(int group, int button) const noexcept;

    // Enables (Disable false) or disables command-bar button BarIndex and ribbon button
    // ButtonIndex of group GroupIndex; each is written, and the surface told, only when its
    // state changes. A failing notification passes to the caller.
    void SetCommandState(int BarIndex, int GroupIndex, int ButtonIndex, bool Disable);
    void SetCommandState(CommandPair pair, bool Disable) {
        SetCommandState(pair.bar, pair.group, pair.button, Disable);
    }

    // The custom text property `name` of the active workbook or document. The write replaces
    // an existing value; failures of the replacement pass to the caller. The read gives
    // "Rechnung" when the property or the active document is missing.
    void WriteDocumentProperty(const std::string& name, const std::string& value);
    std::string ReadDocumentProperty(const std::string& name);

private:
    template <typename Step>
    void Guarded(Step&& step) noexcept {
        try {
            step();
        } catch (...) {
            ReportFailure(std::current_exception());
        }
    }
    void ReportFailure(std::exception_ptr failure) noexcept;
    // A command refused before it changed anything: its message, shown by the UI.
    void Refuse(MessageKind kind, const std::string& text) { ui_.ShowMessage(text, kind); }
    void Execute(const TAction& action, Handler handler) noexcept;
    void Execute(const TAction& action, RangeHandler handler, const std::string& range) noexcept;

    void Initialize();
    void SetBarButtonVisible(int index, bool visible);
    // SetCommandState for every command whose rule is EnableRule::OpenDocument.
    void SetDocumentCommandsState(bool Disable);

    void InsertNumber(const std::string& range);
    void InsertIntoWorkbook(const std::string& range);
    void InsertIntoDocument(const std::string& range);
    void InsertIntoForm(const std::string& range);
    bool HasVexoTextField();
    template <typename Place>
    std::string Issue(const std::string& range, const std::string& label, Place&& place);

    void FillSellerBlock();

    void OpenEInvoice();
    std::string ReceivingTemplatePath() const;

    void WriteEInvoice(bool hybrid);
    std::string NumberOfDocument();
    std::string ExportDocumentPdf();

    void SaveUnderNumber();
    void SaveWorkbook();
    void SaveDocument();
    void SaveForm();

    // Per entry of kCommands.
    struct CommandState {
        bool bar_enabled = true;
        bool bar_visible = true;
        bool ribbon_enabled = true;
    };

    TadxOfficeHostApp host_kind_;
    OfficeHost& host_;
    CommandSurface& surface_;
    UiServices& ui_;
    std::vector<CommandState> states_;
    std::vector<std::string> menu_ranges_;
    std::string insert_range_ = kStandardRange;
    OpenEInvoiceLedgerFn open_einvoice_ledger_ = OpenEInvoiceLedger;
    std::string template_folder_;
};

}  // namespace vexo
