#include "fake_office.h"

#include <algorithm>

#include "error.h"
#include "files.h"
#include "settings.h"

namespace vexo::testing {
namespace {

class FakeProperties : public DocumentProperties {
public:
    explicit FakeProperties(FakeOfficeHost& host) : host_(host) {}

    void Add(const std::string& name, const std::string& value) override {
        host_.Call("Properties.Add");
        if (!host_.properties.emplace(name, value).second)
            throw Error("Die Eigenschaft " + name + " existiert bereits");
    }
    void SetValue(const std::string& name, const std::string& value) override {
        host_.Call("Properties.SetValue");
        Find(name)->second = value;
    }
    std::string Value(const std::string& name) override {
        host_.Call("Properties.Value");
        return Find(name)->second;
    }

private:
    std::map<std::string, std::string>::iterator Find(const std::string& name) {
        auto it = host_.properties.find(name);
        if (it == host_.properties.end()) throw Error("Ungültiger Prozeduraufruf");
        return it;
    }

    FakeOfficeHost& host_;
};

class FakeFields : public DocumentFields {
public:
    explicit FakeFields(FakeOfficeHost& host) : host_(host) {}

    std::string Folder() override { return host_.document_folder; }
    std::string DefaultFolder() override { return host_.default_folder; }
    bool Date1904() override { return host_.date1904; }
    std::vector<std::string> Names() override {
        host_.Call("Names");
        std::vector<std::string> names;
        for (const auto& [name, cells] : host_.names) names.push_back(name);
        return names;
    }
    std::optional<std::pair<int, int>> NamedRangeSize(const std::string& name) override {
        const auto& cells = Range(name);
        if (cells.empty()) return std::nullopt;
        return std::pair<int, int>(static_cast<int>(cells.size()),
                                   static_cast<int>(cells[0].size()));
    }
    SheetCell NamedCell(const std::string& name, int row, int column) override {
        host_.Call("NamedCell");
        const auto& cells = Range(name);
        if (row < 1 || row > static_cast<int>(cells.size()) || column < 1 ||
            column > static_cast<int>(cells[row - 1].size()))
            throw Error("Anwendungs- oder objektdefinierter Fehler");
        return cells[row - 1][column - 1];
    }
    void SetNamedCell(const std::string& name, const std::string& text) override {
        host_.Call("SetNamedCell");
        SheetCell& cell = host_.names.at(name).at(0).at(0);
        cell.kind = SheetCell::Kind::Text;
        cell.value = cell.shown = text;
    }
    void SetNamedCellText(const std::string& name, const std::string& text) override {
        host_.Call("SetNamedCellText");
        SheetCell& cell = host_.names.at(name).at(0).at(0);
        cell.kind = SheetCell::Kind::Text;
        cell.value = cell.shown = text;
    }
    void SetCellNumber(const std::string& name, int row, int column, double number) override {
        host_.Call("SetCellNumber");
        SheetCell& cell = Cell(name, row, column);
        cell = SheetCell{};
        cell.kind = SheetCell::Kind::Number;
        cell.number = number;
    }
    void SetCellText(const std::string& name, int row, int column,
                     const std::string& text) override {
        host_.Call("SetCellText");
        SheetCell& cell = Cell(name, row, column);
        cell = SheetCell{};
        cell.kind = SheetCell::Kind::Text;
        cell.value = cell.shown = text;
    }
    void InsertRangeRows(const std::string& name, int row, int count) override {
        host_.Call("InsertRangeRows");
        auto& cells = host_.names.at(name);
        if (row < 1 || row > static_cast<int>(cells.size()) || count < 0)
            throw Error("Anwendungs- oder objektdefinierter Fehler");
        cells.insert(cells.begin() + (row - 1), static_cast<size_t>(count),
                     std::vector<SheetCell>(cells[0].size()));
    }
    std::vector<std::string> ControlTexts(const std::string& tag) override {
        host_.Call("ControlTexts");
        auto it = host_.controls.find(tag);
        return it == host_.controls.end() ? std::vector<std::string>{} : it->second;
    }
    void SetControlText(const std::string& tag, const std::string& text) override {
        host_.Call("SetControlText");
        for (std::string& t : host_.controls.at(tag)) t = text;
    }
    std::optional<std::string> FormFieldText(const std::string& name) override {
        for (const auto& f : host_.fields)
            if (f.name == name) return f.result;
        return std::nullopt;
    }
    std::optional<std::string> BookmarkText(const std::string& name) override {
        auto it = host_.bookmarks.find(name);
        if (it == host_.bookmarks.end()) return std::nullopt;
        return it->second;
    }
    void SetBookmarkText(const std::string& name, const std::string& text) override {
        host_.Call("SetBookmarkText");
        host_.bookmarks.at(name) = text;
    }
    std::optional<WordTable> Table(const std::string& name) override {
        auto it = host_.tables.find(name);
        if (it == host_.tables.end()) return std::nullopt;
        return it->second;
    }

    void WriteTableRows(const std::string& name, int first_row,
                        const std::vector<std::vector<std::string>>& rows) override {
        host_.Call("WriteTableRows");
        WordTable& table = host_.tables.at(name);
        if (first_row < 1 || table.rows.empty())
            throw Error("Das angeforderte Element ist nicht vorhanden");
        const size_t columns = table.rows[0].size();
        while (table.rows.size() < first_row - 1 + rows.size())
            table.rows.emplace_back(columns, "\r\a");
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                if (c >= columns) throw Error("Das angeforderte Element ist nicht vorhanden");
                table.rows[first_row - 1 + r][c] = rows[r][c] + "\r\a";
            }
    }

    void DeleteTableRows(const std::string& name, int first_row) override {
        host_.Call("DeleteTableRows");
        WordTable& table = host_.tables.at(name);
        if (first_row < 1) throw Error("Das angeforderte Element ist nicht vorhanden");
        if (table.rows.size() >= static_cast<size_t>(first_row)) table.rows.resize(first_row - 1);
    }

private:
    SheetCell& Cell(const std::string& name, int row, int column) {
        auto it = host_.names.find(name);
        if (it == host_.names.end() || row < 1 || row > static_cast<int>(it->second.size()) ||
            column < 1 || column > static_cast<int>(it->second[row - 1].size()))
            throw Error("Anwendungs- oder objektdefinierter Fehler");
        return it->second[row - 1][column - 1];
    }
    const std::vector<std::vector<SheetCell>>& Range(const std::string& name) {
        auto it = host_.names.find(name);
        if (it == host_.names.end()) throw Error("Das angeforderte Element ist nicht vorhanden");
        return it->second;
    }

    FakeOfficeHost& host_;
};

}  // namespace

void FakeOfficeHost::Call(const std::string& op) {
    calls.push_back(op);
    if (on_call) on_call(op);
    if (failing.count(op)) throw Error(op + " ist fehlgeschlagen");
}

bool FakeOfficeHost::Called(const std::string& op) const {
    return std::find(calls.begin(), calls.end(), op) != calls.end();
}

FakeOfficeHost::FormField& FakeOfficeHost::Field(const std::string& name) {
    for (auto& f : fields)
        if (f.name == name) return f;
    throw Error("Das angeforderte Element ist nicht vorhanden");
}

std::string FakeOfficeHost::Version() {
    Call("Version");
    return version;
}

std::unique_ptr<DocumentProperties> FakeOfficeHost::ActiveDocumentProperties() {
    Call("ActiveDocumentProperties");
    if (!has_active_document) return nullptr;
    return std::make_unique<FakeProperties>(*this);
}

std::unique_ptr<DocumentFields> FakeOfficeHost::ActiveDocumentFields() {
    Call("ActiveDocumentFields");
    if (!has_active_document) return nullptr;
    return std::make_unique<FakeFields>(*this);
}

void FakeOfficeHost::NewDocumentFrom(const std::string& path) {
    Call("NewDocumentFrom");
    made_from.push_back(path);
    ++(path.size() > 5 && path.substr(path.size() - 5) == ".xltx" ? workbooks : documents);
    if (on_new_document) on_new_document(path);
}

int FakeOfficeHost::WorkbookCount() {
    Call("WorkbookCount");
    return workbooks;
}

void FakeOfficeHost::SetActiveCellFormula(const std::string& text) {
    Call("SetActiveCellFormula");
    cell = text;
}

void FakeOfficeHost::ExportPdf(const std::string& path) {
    Call("ExportPdf");
    ++exports;
    const std::string& bytes = excel && !pdfa_policy ? plain_pdf : pdf_a;
    if (!files::ReplaceAtomically(path, bytes)) throw Error("ExportPdf: " + path);
}

void FakeOfficeHost::ShowExcelSaveAs(const std::string& name) {
    Call("ShowExcelSaveAs");
    save_as_name = name;
    ++save_as_dialogs;
}

int FakeOfficeHost::DocumentCount() {
    Call("DocumentCount");
    return documents;
}

int FakeOfficeHost::ProtectionType() {
    Call("ProtectionType");
    return protection;
}

int FakeOfficeHost::FormFieldCount() {
    Call("FormFieldCount");
    return static_cast<int>(fields.size());
}

std::string FakeOfficeHost::FormFieldName(int index) {
    Call("FormFieldName");
    if (index < 1 || index > static_cast<int>(fields.size()))
        throw Error("Das angeforderte Element ist nicht vorhanden");
    return fields[static_cast<size_t>(index - 1)].name;
}

bool FakeOfficeHost::FormFieldIsTextInput(const std::string& name) {
    Call("FormFieldIsTextInput");
    return Field(name).text_input;
}

void FakeOfficeHost::SetFormFieldResult(const std::string& name, const std::string& text) {
    Call("SetFormFieldResult");
    Field(name).result = text;
}

void FakeOfficeHost::TypeText(const std::string& text) {
    Call("TypeText");
    typed += text;
}

void FakeOfficeHost::ShowWordSaveAs(const std::string& name) {
    Call("ShowWordSaveAs");
    save_as_name = name;
    ++save_as_dialogs;
}

int FakeOfficeHost::FormCount() {
    Call("FormCount");
    return forms;
}

void FakeOfficeHost::SetSelectionNamespaces(const std::string& declaration) {
    Call("SetSelectionNamespaces");
    namespaces = declaration;
}

std::string FakeOfficeHost::NodeText(const std::string& path) {
    Call("NodeText");
    auto it = nodes.find(path);
    if (it == nodes.end()) throw Error("Objekt erforderlich");
    return it->second;
}

void FakeOfficeHost::SetNodeText(const std::string& path, const std::string& text) {
    Call("SetNodeText");
    auto it = nodes.find(path);
    if (it == nodes.end()) throw Error("Objekt erforderlich");
    it->second = text;
}

std::string FakeOfficeHost::FormUri() {
    Call("FormUri");
    return uri;
}

bool FakeOfficeHost::FormIsNew() {
    Call("FormIsNew");
    return is_new;
}

void FakeOfficeHost::SetSaveAsDialogFileName(const std::string& name) {
    Call("SetSaveAsDialogFileName");
    dialog_file_name = name;
}

void FakeOfficeHost::SetSaveAsDialogLocation(const std::string& folder) {
    Call("SetSaveAsDialogLocation");
    dialog_location = folder;
}

void FakeOfficeHost::SaveFormAs(const std::string& path) {
    Call("SaveFormAs");
    saved_forms.push_back(path);
}

void RecordingSurface::BarButtonChanged(int index) {
    changes.push_back("bar " + std::to_string(index));
    if (fails) throw Error("Die Befehlsleiste ist nicht erreichbar");
}

void RecordingSurface::RibbonButtonChanged(int group, int button) {
    changes.push_back("ribbon " + std::to_string(group) + " " + std::to_string(button));
    if (fails) throw Error("Die Befehlsleiste ist nicht erreichbar");
}

OverwriteAnswer RecordingUi::AskOverwrite(const std::string& text) {
    overwrite_questions.push_back(text);
    return overwrite_answer;
}

std::optional<std::string> RecordingUi::AskReplacementReason(const std::string& question) {
    replacement_questions.push_back(question);
    return replacement_reason;
}

std::optional<std::string> RecordingUi::PickFolder(const std::string& initial_folder) {
    picker_starts.push_back(initial_folder);
    return picked_folder;
}

std::optional<std::string> RecordingUi::PickEInvoiceFile() {
    ++file_dialogs;
    return picked_file;
}

void RecordingUi::StartTimer(int ms) {
    if (timer_fails) throw Error("Es ist kein Zeitgeber mehr frei");
    timer_running = true;
    timer_ms = ms;
}

void RecordingUi::StopTimer() {
    timer_running = false;
}

void RecordingUi::ShowMessage(const std::string& text, MessageKind kind) {
    CurrentPlatform().ShowMessage(text, kind);
}

void RecordingUi::ShowError(const std::string& text) {
    errors.push_back(text);
    if (error_box_fails) throw Error("Das Meldungsfenster kann nicht angezeigt werden");
}

void RecordingUi::Show(const std::string& dialog) {
    dialogs.push_back(dialog);
    if (on_show) on_show();
}

void RecordingUi::ShowOptionsDialog() {
    Show("Optionen");
}
void RecordingUi::ShowLogfileDialog() {
    Show("Logfile");
}
void RecordingUi::ShowInfoPathSettingsDialog() {
    Show("InfoPath");
}
void RecordingUi::ShowAboutDialog() {
    Show("Info");
}

void RecordingUi::FireTimer(TAddInModule& module) {
    if (timer_running) module.timResetInsertTimer();
}

bool DataLockHeld() {
    files::ExclusiveLock probe;
    return probe.Acquire(GetDataFolder() + "vexo.lock", 0) ==
           files::ExclusiveLock::Result::TimedOut;
}

}  // namespace vexo::testing
