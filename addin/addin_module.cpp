#include "addin_module.h"

#include <cstdlib>

#include "commands.h"
#include "document_terms.h"
#include "error.h"
#include "files.h"
#include "number_source.h"
#include "seller_block.h"
#include "settings.h"

namespace vexo {

std::string FormatAddInError(const std::string& message) {
    return "Vexo Add-In error: the add-in has fired an exception.\r\n" + message;
}

TAddInModule::TAddInModule(TadxOfficeHostApp host_kind, OfficeHost& host, CommandSurface& surface,
                           UiServices& ui)
    : host_kind_(host_kind), host_(host), surface_(surface), ui_(ui), states_(kCommandCount) {
    // Start-up shows the buttons of commands for some hosts only in those.
    for (int i = 0; i < kCommandCount; ++i)
        states_[i].bar_visible = kCommands[i].hosts == kEveryHost;
}

void TAddInModule::ReportFailure(std::exception_ptr failure) noexcept {
    // Nothing may unwind into the host, not even a failing error box.
    try {
        ui_.ShowError(FormatAddInError(MessageOf(failure)));
    } catch (...) {
    }
}

void TAddInModule::Execute(const TAction& action, Handler handler) noexcept {
    if (action.enabled_) (this->*handler)();
}

void TAddInModule::Execute(const TAction& action, RangeHandler handler,
                           const std::string& range) noexcept {
    if (action.enabled_) (this->*handler)(range);
}

// Start-up

void TAddInModule::adxCOMAddInModuleAddInInitialize() noexcept {
    Guarded([this] { Initialize(); });
}

void TAddInModule::Initialize() {
    HostKind = host_kind_;
    HostVersion = host_.Version();
    // A folder that cannot be made is reported later by the settings and log operations.
    files::CreateDirectories(GetDataFolder());
    for (int i = 0; i < kBarButtonCount; ++i)
        SetBarButtonVisible(i, (kCommands[CommandOfBarButton(i)].hosts & HostBit(host_kind_)) != 0);
    // Ranges that cannot be read now leave the tab as it is with "Standard" alone; the insert
    // reports the fault itself.
    menu_ranges_.clear();
    try {
        for (const Range& r : OpenNumberSource()->ReadRanges())
            if (r.active) menu_ranges_.push_back(r.name);
    } catch (const Error&) {
        menu_ranges_.clear();
    }
}

// Command state

bool TAddInModule::BarButtonEnabled(int index) const noexcept {
    int command = CommandOfBarButton(index);
    return command >= 0 && states_[command].bar_enabled;
}

bool TAddInModule::BarButtonVisible(int index) const noexcept {
    int command = CommandOfBarButton(index);
    return command >= 0 && states_[command].bar_visible;
}

bool TAddInModule::RibbonButtonEnabled(int group, int button) const noexcept {
    int command = CommandOfRibbonButton(group, button);
    return command >= 0 && states_[command].ribbon_enabled;
}

void TAddInModule::SetBarButtonVisible(int index, bool visible) {
    CommandState& state = states_[CommandOfBarButton(index)];
    if (state.bar_visible == visible) return;
    state.bar_visible = visible;
    surface_.BarButtonChanged(index);
}

void TAddInModule::SetCommandState(int BarIndex, int GroupIndex, int ButtonIndex, bool Disable) {
    int bar = CommandOfBarButton(BarIndex);
    if (bar >= 0 && states_[bar].bar_enabled == Disable) {
        states_[bar].bar_enabled = !Disable;
        surface_.BarButtonChanged(BarIndex);
    }
    int ribbon = CommandOfRibbonButton(GroupIndex, ButtonIndex);
    if (ribbon >= 0 && states_[ribbon].ribbon_enabled == Disable) {
        states_[ribbon].ribbon_enabled = !Disable;
        surface_.RibbonButtonChanged(GroupIndex, ButtonIndex);
    }
}

void TAddInModule::SetDocumentCommandsState(bool Disable) {
    for (int i = 0; i < kCommandCount; ++i)
        if (kCommands[i].enable == EnableRule::OpenDocument) SetCommandState(PairOf(i), Disable);
}

// Clicks

void TAddInModule::CommandBarButtonClick(int index) noexcept {
    if (int command = CommandOfBarButton(index); command >= 0)
        (this->*kCommands[command].execute)();
}

void TAddInModule::CommandBarRangeClick(int index, int range) noexcept {
    int command = CommandOfBarButton(index);
    if (command < 0 || !kCommands[command].PerRange() || range < 0 ||
        range >= static_cast<int>(menu_ranges_.size()))
        return;
    (this->*kCommands[command].execute_from)(menu_ranges_[range]);
}

void TAddInModule::ExecuteCommand(int command) noexcept {
    if (command >= 0 && command < kCommandCount)
        Execute(this->*kCommands[command].action, kCommands[command].execute);
}

void TAddInModule::ExecuteCommandFrom(int command, const std::string& range) noexcept {
    if (command >= 0 && command < kCommandCount && kCommands[command].PerRange())
        Execute(this->*kCommands[command].action, kCommands[command].execute_from, range);
}

void TAddInModule::adxRibbonTab1Controls1Controls0Controls0Click() noexcept {
    ExecuteCommand(CommandOf(&TAddInModule::acSaveExecute));
}

void TAddInModule::adxRibbonTab1Controls0Controls0Controls0Click() noexcept {
    ExecuteCommand(CommandOf(&TAddInModule::acCallInsertExecute));
}

void TAddInModule::adxRibbonTab1Controls0Controls0Controls1Click() noexcept {
    ExecuteCommand(CommandOf(&TAddInModule::acOptionsExecute));
}

void TAddInModule::adxRibbonTab1Controls1Controls0Controls2Click() noexcept {
    ExecuteCommand(CommandOf(&TAddInModule::acLogfileExecute));
}

void TAddInModule::adxRibbonTab1Controls0Controls0Controls2Click() noexcept {
    ExecuteCommand(CommandOf(&TAddInModule::acInfoExecute));
}

void TAddInModule::RibbonButtonClick(int group, int button) noexcept {
    int command = CommandOfRibbonButton(group, button);
    if (command < 0) return;
    if (Handler click = kCommands[command].ribbon_click) return (this->*click)();
    ExecuteCommand(command);
}

void TAddInModule::RibbonRangeClick(int group, int button, int range) noexcept {
    int command = CommandOfRibbonButton(group, button);
    if (command < 0 || range < 0 || range >= static_cast<int>(menu_ranges_.size())) return;
    ExecuteCommandFrom(command, menu_ranges_[range]);
}

// Host events. They never touch acInsert: only the re-arm tick enables it.

void TAddInModule::adxWordAppEvents1DocumentBeforeClose() noexcept {
    Guarded([this] { SetDocumentCommandsState(true); });
}

void TAddInModule::adxWordAppEvents1NewDocument() noexcept {
    Guarded([this] {
        SetDocumentCommandsState(false);
        FillSellerBlock();
    });
}

void TAddInModule::adxWordAppEvents1DocumentOpen() noexcept {
    Guarded([this] { SetDocumentCommandsState(false); });
}

void TAddInModule::adxWordAppEvents1WindowSelectionChange() noexcept {
    adxWordAppEvents1DocumentOpen();
}

void TAddInModule::adxExcelAppEvents1WorkbookBeforeClose() noexcept {
    adxWordAppEvents1DocumentBeforeClose();
}

void TAddInModule::adxExcelAppEvents1NewWorkbook() noexcept {
    adxWordAppEvents1NewDocument();
}

void TAddInModule::adxExcelAppEvents1WorkbookOpen() noexcept {
    adxWordAppEvents1DocumentOpen();
}

void TAddInModule::adxExcelAppEvents1SheetSelectionChange() noexcept {
    adxWordAppEvents1DocumentOpen();
}

// Only a document just made from a writing template gets the seller: its template hands on
// the property that says so. Other new documents (blank ones, received invoices) and opened
// ones are left as they are.
void TAddInModule::FillSellerBlock() {
    if (host_kind_ != ohaExcel && host_kind_ != ohaWord) return;
    // Word 2003 has no content controls (and opens no .dotx).
    if (host_kind_ == ohaWord && std::atoi(host_.Version().c_str()) < 12) return;
    std::unique_ptr<DocumentProperties> properties = host_.ActiveDocumentProperties();
    if (!properties) return;
    std::string made_from;
    try {
        made_from = properties->Value(einvoice_document::kTemplateProperty);
    } catch (const Error&) {
        return;  // no such property: not made from a Vexo template
    }
    if (made_from != einvoice_document::kWritingTemplate) return;
    std::unique_ptr<DocumentFields> fields = host_.ActiveDocumentFields();
    if (!fields) return;
    einvoice_document::FillSellerBlock(host_kind_, *fields, OpenNumberSource()->ReadSellerTerms());
}

// Dialogs

void TAddInModule::acOptionsExecute() noexcept {
    Guarded([this] { ui_.ShowOptionsDialog(); });
}

void TAddInModule::acLogfileExecute() noexcept {
    Guarded([this] { ui_.ShowLogfileDialog(); });
}

void TAddInModule::acInfoPathSettingsExecute() noexcept {
    Guarded([this] { ui_.ShowInfoPathSettingsDialog(); });
}

void TAddInModule::acInfoExecute() noexcept {
    Guarded([this] { ui_.ShowAboutDialog(); });
}

}  // namespace vexo
