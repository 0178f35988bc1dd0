#pragma once

// Fake Office hosts as real COM objects: Excel, Word and InfoPath application objects with
// documents that hold what the add-in writes, command bars with click events, built-in
// dialogs that record how they were shown, COMAddIns, application events, a ribbon that
// calls its callbacks by name, and for InfoPath a real MSXML document. The host loads an
// add-in as Office does: ProgID, CoCreateInstance, IDTExtensibility2, IRibbonExtensibility.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dispatch_object.h"
#include "office_literals.h"

namespace vexo::fake {

struct DocumentProperty {
    std::string value;
    long type = 4;
};

struct Document {  // an Excel workbook or a Word document
    std::string name;
    std::string text;             // Word: what was typed
    std::string cell;             // Excel: the active cell's formula
    bool has_active_cell = true;  // Excel: false while a chart sheet is active
    long protection = -1;         // Word: ProtectionType
    struct FormField {
        std::string name;
        bool text_input = true;
        std::string result;
    };
    std::vector<FormField> fields;
    std::map<std::string, DocumentProperty> properties;
    bool last_add_omitted_link_source = false;  // Add's fifth argument arrived as missing
    std::string path;                           // Workbook.Path, Document.Path: empty until saved
    bool date1904 = false;                      // Excel: Workbook.Date1904

    // Excel: cells by "Sheet!B8", with Value2 (numbers and dates as doubles, VT_EMPTY when
    // empty) and what Range.Text shows; the workbook's names over blocks of them.
    struct Cell {
        Variant value2;
        std::string text;
    };
    std::map<std::string, Cell> cells;
    std::map<std::string, std::string> number_formats;  // the template's, or as last set
    struct Name {
        std::string name;  // a sheet's own name as "Sheet!Name"
        std::string sheet;
        int row = 0, column = 0, rows = 1, columns = 1;  // rows 0: a constant, no range
    };
    std::vector<Name> names;

    // Word: content controls (Word 2007 and later) of the main text and of the footers,
    // bookmarks and tables by the bookmark or tag around them (cell texts without Word's
    // end-of-cell mark).
    struct Control {
        std::string tag, text;
        bool placeholder = false;  // shows its placeholder text instead of a value
        std::string id{};          // ContentControl.ID
        int footer = 0;  // 0 the main text, else the footer's WdHeaderFooterIndex (1 primary)
    };
    std::vector<Control> controls;
    std::map<std::string, std::string> bookmarks;
    std::map<std::string, std::vector<std::vector<std::string>>> tables;
};

// Excel's Value2 kinds.
Variant Number(double value);
Variant ErrorValue(long code);  // VT_ERROR, e.g. xlErrDiv0 2007

struct Form {               // an InfoPath form
    ComPtr<IDispatch> dom;  // MSXML DOMDocument 3.0
    std::string uri;
    bool is_new = false;
    std::string dialog_file_name, dialog_location, saved_as;
};

struct ShownDialog {
    long id;           // xlDialogSaveAs, wdDialogFileSaveAs
    std::string name;  // Excel: Show's first argument; Word: Name
};

class FakeOffice {
public:
    enum class Kind { Excel, Word, InfoPath };
    FakeOffice(Kind kind, std::string version);
    ~FakeOffice();
    FakeOffice(const FakeOffice&) = delete;
    FakeOffice& operator=(const FakeOffice&) = delete;

    IDispatch* application() const { return app_.Get(); }
    bool has_ribbon() const;
    // Application.Version fails with kVersionError, as a damaged installation's may.
    bool version_fails = false;
    static constexpr const char* kVersionError =
        "Die Methode 'Version' für das Objekt '_Application' ist fehlgeschlagen.";

    // --- documents
    std::vector<Document> documents;  // the last one is active
    // Workbooks.Add(template) and Documents.Add(template) read the template as Office does:
    // Excel its sheets' cells (values, number formats), names and date system; Word the
    // content controls, bookmarks and tables of its main text; both its custom properties.
    // Either then fires NewWorkbook (NewDocument) with the new one active.
    bool hidden_workbooks_only = false;  // Excel: no ActiveWorkbook
    std::vector<Form> forms;             // the last one is active
    std::vector<ShownDialog> dialogs_shown;
    Document& active() { return documents.back(); }
    Document& Open(const std::string& name) {
        documents.emplace_back();
        documents.back().name = name;
        return documents.back();
    }
    // An InfoPath form with `xml` loaded into a real MSXML document.
    Form& OpenForm(const std::string& xml, const std::string& uri, bool is_new);
    std::string FormXml(size_t index) const;

    // ExportAsFixedFormat writes these bytes: Word `pdf_a` when asked for PDF/A
    // (UseISO19005_1:=True), Excel `pdf_a` only with Office's PDF/A policy (`pdfa_policy`),
    // else `plain_pdf`; `exports` counts the files written.
    std::string pdf_a, plain_pdf;
    bool pdfa_policy = false;
    int exports = 0;

    // --- the add-in, as Office loads it
    HRESULT LoadAddin(const std::wstring& prog_id);  // through the registry
    HRESULT ConnectAddin(IUnknown* addin);           // an object at hand
    HRESULT DisconnectAddin(LONG mode = documented::ext_dm_HostShutdown);
    IUnknown* addin() const { return addin_.Get(); }
    ComPtr<IDispatch> AddinObject() const;  // COMAddIns("Vexo.VexoClass").Object

    // --- events and clicks
    void FireApplicationEvent(DISPID id);  // with a document (and Cancel) as arguments
    int ApplicationSinks() const;          // advised on any event interface
    // Command bars
    ComPtr<DispatchObject> Bar(const std::wstring& name) const;  // empty when missing
    int BarCount(const std::wstring& name) const;
    int BarsAdded() const { return bars_added_; }
    std::vector<ComPtr<DispatchObject>> Controls(const std::wstring& bar) const;
    // The entries of pop-up `index`; empty for a button.
    std::vector<ComPtr<DispatchObject>> Entries(const std::wstring& bar, int index) const;
    void Click(const std::wstring& bar, int index);  // through the button's click sinks
    void ClickEntry(const std::wstring& bar, int index, int entry);
    int ClickSinks(const std::wstring& bar) const;  // of buttons and pop-up entries
    // Ribbon
    const std::wstring& ribbon_xml() const { return ribbon_xml_; }
    std::vector<std::wstring> invalidated;                         // InvalidateControl, in order
    bool RibbonEnabled(const std::string& id);                     // getEnabled
    void ClickRibbon(const std::string& id);                       // onAction
    ComPtr<IDispatch> RibbonImage(const std::string& control_id);  // loadImage of its image

private:
    void WriteExport(const std::string& path, const std::string& bytes);
    struct BarState;
    using ControlList = std::vector<ComPtr<DispatchObject>>;
    static ComPtr<DispatchObject> MakeControls(BarState& bar, ControlList& list);
    ComPtr<DispatchObject> MakeApplication();
    ComPtr<DispatchObject> MakeCommandBars();
    ComPtr<DispatchObject> MakeBar(BarState& bar);
    ComPtr<DispatchObject> MakeDocument(size_t index);
    ComPtr<DispatchObject> MakeProperties(size_t index);
    ComPtr<DispatchObject> MakeDialogs();
    ComPtr<DispatchObject> MakeInfoPathWindow();
    // Each host's own members (fake_excel.cpp, fake_word.cpp, fake_infopath.cpp).
    void AddExcelMembers(DispatchObject& app);
    void AddWordMembers(DispatchObject& app);
    void AddWordDocumentMembers(DispatchObject& doc, size_t index);
    void AddExcelWorkbookMembers(DispatchObject& book, size_t index);
    ComPtr<DispatchObject> MakeRange(size_t index, const std::string& sheet, int row, int column,
                                     int rows, int columns);
    // Range.EntireRow.Insert: the sheet's cells and names from `row` on move down a row.
    void InsertSheetRow(size_t index, const std::string& sheet, int row);
    void PutValue2(size_t index, const std::string& key, const VARIANT& value);
    Document NewWorkbookFrom(const std::string& path);
    Document NewDocumentFrom(const std::string& path);
    ComPtr<DispatchObject> MakeContentControl(size_t index, size_t control);
    ComPtr<DispatchObject> MakeWordRange(size_t index, std::function<std::string()> get,
                                         std::function<void(const std::string&)> put,
                                         std::string table);
    void AddInfoPathMembers(DispatchObject& app);
    Variant CallRibbon(const std::wstring& callback, const std::vector<Variant>& args);
    std::wstring RibbonAttribute(const std::string& control_id, const wchar_t* name) const;

    Kind kind_;
    std::string version_;
    ComPtr<DispatchObject> app_;
    ComPtr<DispatchObject> com_addin_;
    ComPtr<IDispatch> com_addin_object_;
    ComPtr<IUnknown> addin_;
    ComPtr<IDispatch> ribbon_;  // the add-in's IRibbonExtensibility
    ComPtr<IDispatch> ribbon_ui_;
    std::wstring ribbon_xml_;
    std::vector<BarState*> bars_;
    int bars_added_ = 0;
};

// CoInitialize for one thread's life.
class ComApartment {
public:
    ComApartment() { OleInitialize(nullptr); }
    ~ComApartment() { OleUninitialize(); }
};

// Runs the thread's message loop for `ms` (timers fire meanwhile).
void PumpMessages(int ms);

// Every host a test should see Vexo in, with the application text its log lines carry.
struct HostCase {
    FakeOffice::Kind kind;
    const char* version;
    const char* application;
};
inline const HostCase kEveryHost[] = {
    {FakeOffice::Kind::Excel, "11.0", "Excel 11.0"},
    {FakeOffice::Kind::Excel, "12.0", "Excel 12.0"},
    {FakeOffice::Kind::Word, "11.0", "Word 11.0"},
    {FakeOffice::Kind::Word, "12.0", "Word 12.0"},
    {FakeOffice::Kind::InfoPath, "12.0", "InfoPath 12.0"},
};

}  // namespace vexo::fake
