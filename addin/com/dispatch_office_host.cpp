#include "dispatch_office_host.h"

#include "dispatch.h"

#include <algorithm>
#include <cstdlib>

namespace vexo::office {
namespace {

class DispatchDocumentProperties : public DocumentProperties {
public:
    explicit DispatchDocumentProperties(ComPtr<IDispatch> properties)
        : properties_(std::move(properties)) {}

    void Add(const std::string& name, const std::string& value) override {
        constexpr long kText = 4;  // msoPropertyTypeString
        Call(properties_.Get(), L"Add",
             {Variant::Text(name), Variant::Bool(false), Variant::Int(kText), Variant::Text(value),
              Variant::Missing()});
    }
    void SetValue(const std::string& name, const std::string& value) override {
        Put(Item(name).Get(), L"Value", Variant::Text(value));
    }
    std::string Value(const std::string& name) override {
        return Get(Item(name).Get(), L"Value").ToText("Value");
    }

private:
    ComPtr<IDispatch> Item(const std::string& name) {
        return GetObject(properties_.Get(), L"Item", {Variant::Text(name)},
                         "Das Dokument hat keine Eigenschaft \"" + name + "\".");
    }

    ComPtr<IDispatch> properties_;
};

// The invoice's places in a workbook or document, by Office's own members.
class DispatchDocumentFields : public DocumentFields {
public:
    DispatchDocumentFields(ComPtr<IDispatch> app, ComPtr<IDispatch> document, bool excel,
                           bool controls)
        : app_(std::move(app)), doc_(std::move(document)), excel_(excel), controls_(controls) {}

    std::string Folder() override { return Get(doc_.Get(), L"Path").ToText("Path"); }

    std::string DefaultFolder() override {
        if (excel_) return Get(app_.Get(), L"DefaultFilePath").ToText("DefaultFilePath");
        constexpr long kDocumentsPath = 0;  // wdDocumentsPath
        return Get(GetObject(app_.Get(), L"Options").Get(), L"DefaultFilePath",
                   {Variant::Int(kDocumentsPath)})
            .ToText("DefaultFilePath");
    }

    bool Date1904() override { return excel_ && Get(doc_.Get(), L"Date1904").ToBool("Date1904"); }

    std::vector<std::string> Names() override {
        std::vector<std::string> names;
        if (!excel_) return names;
        ComPtr<IDispatch> list = GetObject(doc_.Get(), L"Names");
        long count = Get(list.Get(), L"Count").ToInt("Names.Count");
        for (long i = 1; i <= count; ++i)
            names.push_back(
                Get(GetObject(list.Get(), L"Item", {Variant::Int(i)},
                              "Excel hat den Namen " + std::to_string(i) + " nicht geliefert.")
                        .Get(),
                    L"Name")
                    .ToText("Name"));
        return names;
    }

    std::optional<std::pair<int, int>> NamedRangeSize(const std::string& name) override {
        ComPtr<IDispatch> range = RangeOf(name);
        if (!range) return std::nullopt;
        long rows = Get(GetObject(range.Get(), L"Rows").Get(), L"Count").ToInt("Rows.Count");
        long columns =
            Get(GetObject(range.Get(), L"Columns").Get(), L"Count").ToInt("Columns.Count");
        return std::pair<int, int>(static_cast<int>(rows), static_cast<int>(columns));
    }

    SheetCell NamedCell(const std::string& name, int row, int column) override {
        ComPtr<IDispatch> cell = Cell(name, row, column);
        SheetCell out;
        Variant value = Get(cell.Get(), L"Value2");
        const VARIANT* v = value.Get();
        switch (V_VT(v)) {
            case VT_EMPTY:
            case VT_NULL: out.kind = SheetCell::Kind::Empty; break;
            case VT_BSTR:
                out.value = value.ToText("Value2");
                out.kind = out.value.empty() ? SheetCell::Kind::Empty : SheetCell::Kind::Text;
                break;
            case VT_BOOL: out.kind = SheetCell::Kind::Logical; break;
            case VT_ERROR: out.kind = SheetCell::Kind::Error; break;
            default: {
                Variant number;
                Check(VariantChangeType(number.Get(), const_cast<VARIANT*>(v), 0, VT_R8), "Value2");
                out.kind = SheetCell::Kind::Number;
                out.number = V_R8(number.Get());
            }
        }
        out.shown = Get(cell.Get(), L"Text").ToText("Text");
        // Address(RowAbsolute:=False, ColumnAbsolute:=False): "B8".
        out.address =
            Get(GetObject(cell.Get(), L"Worksheet").Get(), L"Name").ToText("Worksheet.Name") + "!" +
            Get(cell.Get(), L"Address", {Variant::Bool(false), Variant::Bool(false)})
                .ToText("Address");
        return out;
    }

    void SetNamedCell(const std::string& name, const std::string& text) override {
        Put(Cell(name, 1, 1).Get(), L"FormulaR1C1", Variant::Text(text));
    }

    void SetNamedCellText(const std::string& name, const std::string& text) override {
        ComPtr<IDispatch> cell = Cell(name, 1, 1);
        Put(cell.Get(), L"NumberFormat", Variant::Text("@"));
        Put(cell.Get(), L"Value2", Variant::Text(text));
    }

    void SetCellNumber(const std::string& name, int row, int column, double number) override {
        Put(Cell(name, row, column).Get(), L"Value2", Variant::Number(number));
    }

    void SetCellText(const std::string& name, int row, int column,
                     const std::string& text) override {
        ComPtr<IDispatch> cell = Cell(name, row, column);
        Put(cell.Get(), L"NumberFormat", Variant::Text("@"));
        Put(cell.Get(), L"Value2", Variant::Text(text));
    }

    void InsertRangeRows(const std::string& name, int row, int count) override {
        for (int i = 0; i < count; ++i) {
            ComPtr<IDispatch> range = RangeOf(name);
            if (!range) throw Error("Der Name \"" + name + "\" bezeichnet keine Zellen.");
            ComPtr<IDispatch> line =
                GetObject(GetObject(range.Get(), L"Rows").Get(), L"Item", {Variant::Int(row)},
                          "Excel hat eine Zeile von \"" + name + "\" nicht geliefert.");
            Call(GetObject(line.Get(), L"EntireRow").Get(), L"Insert");
        }
    }

    std::vector<std::string> ControlTexts(const std::string& tag) override {
        std::vector<std::string> texts;
        ForEachControl(tag, [&](IDispatch* control) {
            // An empty control shows its placeholder ("Klicken Sie hier...") as its text.
            if (Get(control, L"ShowingPlaceholderText").ToBool("ShowingPlaceholderText"))
                texts.emplace_back();
            else
                texts.push_back(Get(GetObject(control, L"Range").Get(), L"Text").ToText("Text"));
        });
        return texts;
    }

    void SetControlText(const std::string& tag, const std::string& text) override {
        ForEachControl(tag, [&](IDispatch* control) {
            Put(GetObject(control, L"Range").Get(), L"Text", Variant::Text(text));
        });
    }

    std::optional<std::string> FormFieldText(const std::string& name) override {
        if (excel_) return std::nullopt;
        ComPtr<IDispatch> fields = GetObject(doc_.Get(), L"FormFields");
        long count = Get(fields.Get(), L"Count").ToInt("FormFields.Count");
        for (long i = 1; i <= count; ++i) {
            ComPtr<IDispatch> field = GetObject(fields.Get(), L"Item", {Variant::Int(i)},
                                                "Word hat ein Formularfeld nicht geliefert.");
            if (Get(field.Get(), L"Name").ToText("Name") == name)
                return Get(field.Get(), L"Result").ToText("Result");
        }
        return std::nullopt;
    }

    std::optional<std::string> BookmarkText(const std::string& name) override {
        ComPtr<IDispatch> mark = Bookmark(name);
        if (!mark) return std::nullopt;
        return Get(GetObject(mark.Get(), L"Range").Get(), L"Text").ToText("Text");
    }

    void SetBookmarkText(const std::string& name, const std::string& text) override {
        ComPtr<IDispatch> mark = Bookmark(name);
        if (!mark) throw Error("Das Dokument hat keine Textmarke \"" + name + "\".");
        // Replacing the text removes the bookmark; the range then holds the new text.
        ComPtr<IDispatch> range = GetObject(mark.Get(), L"Range");
        Put(range.Get(), L"Text", Variant::Text(text));
        Call(GetObject(doc_.Get(), L"Bookmarks").Get(), L"Add",
             {Variant::Text(name), Variant::Object(range.Get())});
    }

    std::optional<WordTable> Table(const std::string& name) override {
        ComPtr<IDispatch> table = TableOf(name);
        if (!table) return std::nullopt;
        long rows = Get(GetObject(table.Get(), L"Rows").Get(), L"Count").ToInt("Rows.Count");
        long columns =
            Get(GetObject(table.Get(), L"Columns").Get(), L"Count").ToInt("Columns.Count");
        WordTable out{"Tabelle \xC2\xBB" + name + "\xC2\xAB", {}};
        for (long r = 1; r <= rows; ++r) {
            std::vector<std::string>& row = out.rows.emplace_back();
            for (long c = 1; c <= columns; ++c) {
                // A merged cell is missing from its row: Word refuses Cell(r, c) for it.
                try {
                    ComPtr<IDispatch> cell =
                        GetObject(table.Get(), L"Cell", {Variant::Int(r), Variant::Int(c)},
                                  "Word hat eine Tabellenzelle nicht geliefert.");
                    row.push_back(
                        Get(GetObject(cell.Get(), L"Range").Get(), L"Text").ToText("Text"));
                } catch (const ComError&) {
                    row.emplace_back();
                }
            }
        }
        return out;
    }

    void DeleteTableRows(const std::string& name, int first_row) override {
        ComPtr<IDispatch> table = TableOf(name);
        if (!table) throw Error("Das Dokument hat keine Tabelle \"" + name + "\".");
        ComPtr<IDispatch> all_rows = GetObject(table.Get(), L"Rows");
        for (long row = Get(all_rows.Get(), L"Count").ToInt("Rows.Count"); row >= first_row; --row)
            Call(GetObject(all_rows.Get(), L"Item", {Variant::Int(row)},
                           "Word hat eine Tabellenzeile nicht geliefert.")
                     .Get(),
                 L"Delete");
    }

    void WriteTableRows(const std::string& name, int first_row,
                        const std::vector<std::vector<std::string>>& rows) override {
        ComPtr<IDispatch> table = TableOf(name);
        if (!table) throw Error("Das Dokument hat keine Tabelle \"" + name + "\".");
        ComPtr<IDispatch> all_rows = GetObject(table.Get(), L"Rows");
        const long wanted = first_row - 1 + static_cast<long>(rows.size());
        for (long have = Get(all_rows.Get(), L"Count").ToInt("Rows.Count"); have < wanted; ++have)
            Call(all_rows.Get(), L"Add");
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                ComPtr<IDispatch> cell = GetObject(table.Get(), L"Cell",
                                                   {Variant::Int(first_row + static_cast<long>(r)),
                                                    Variant::Int(static_cast<long>(c) + 1)},
                                                   "Word hat eine Tabellenzelle nicht geliefert.");
                Put(GetObject(cell.Get(), L"Range").Get(), L"Text", Variant::Text(rows[r][c]));
            }
    }

private:
    // The first table in the bookmark `name`, else in the content control tagged `name`.
    ComPtr<IDispatch> TableOf(const std::string& name) {
        if (excel_) return {};
        ComPtr<IDispatch> range;
        if (ComPtr<IDispatch> mark = Bookmark(name)) range = GetObject(mark.Get(), L"Range");
        if (!range && controls_)
            ForEachControl(name, [&](IDispatch* control) {
                if (!range) range = GetObject(control, L"Range");
            });
        if (!range) return {};
        ComPtr<IDispatch> tables = GetObject(range.Get(), L"Tables");
        if (Get(tables.Get(), L"Count").ToInt("Tables.Count") < 1) return {};
        return GetObject(tables.Get(), L"Item", {Variant::Int(1)},
                         "Word hat die Tabelle nicht geliefert.");
    }

    // Names(name).RefersToRange; empty when the name stands for a constant or a formula.
    ComPtr<IDispatch> RangeOf(const std::string& name) {
        ComPtr<IDispatch> item =
            GetObject(GetObject(doc_.Get(), L"Names").Get(), L"Item", {Variant::Text(name)},
                      "Die Arbeitsmappe hat keinen Namen \"" + name + "\".");
        try {
            return Get(item.Get(), L"RefersToRange").ToObject();
        } catch (const ComError&) {
            return {};
        }
    }

    ComPtr<IDispatch> Cell(const std::string& name, int row, int column) {
        ComPtr<IDispatch> range = RangeOf(name);
        if (!range) throw Error("Der Name \"" + name + "\" bezeichnet keine Zellen.");
        return GetObject(GetObject(range.Get(), L"Cells").Get(), L"Item",
                         {Variant::Int(row), Variant::Int(column)},
                         "Excel hat eine Zelle von \"" + name + "\" nicht geliefert.");
    }

    ComPtr<IDispatch> Bookmark(const std::string& name) {
        if (excel_) return {};
        ComPtr<IDispatch> marks = GetObject(doc_.Get(), L"Bookmarks");
        if (!Call(marks.Get(), L"Exists", {Variant::Text(name)}).ToBool("Bookmarks.Exists"))
            return {};
        return GetObject(marks.Get(), L"Item", {Variant::Text(name)},
                         "Word hat die Textmarke \"" + name + "\" nicht geliefert.");
    }

    // The controls tagged `tag`: the main text's by SelectContentControlsByTag, then those of
    // the footers that call did not return (Word documents it for "the document", but a
    // story's own ContentControls is the one way sure to reach a footer's). A control met twice
    // (a footer linked to the previous section's, or found by both) counts once, by its ID.
    template <typename Each>
    void ForEachControl(const std::string& tag, Each&& each) {
        if (!controls_) return;
        ComPtr<IDispatch> list =
            GetObject(doc_.Get(), L"SelectContentControlsByTag", {Variant::Text(tag)},
                      "Word hat keine Inhaltssteuerelemente geliefert.");
        long count = Get(list.Get(), L"Count").ToInt("ContentControls.Count");
        std::vector<std::string> seen;
        for (long i = 1; i <= count; ++i) {
            ComPtr<IDispatch> control =
                GetObject(list.Get(), L"Item", {Variant::Int(i)},
                          "Word hat ein Inhaltssteuerelement nicht geliefert.");
            seen.push_back(Get(control.Get(), L"ID").ToText("ContentControl.ID"));
            each(control.Get());
        }
        for (const auto& [id, control] : FooterControls())
            if (Get(control.Get(), L"Tag").ToText("ContentControl.Tag") == tag &&
                std::find(seen.begin(), seen.end(), id) == seen.end()) {
                seen.push_back(id);
                each(control.Get());
            }
    }

    // Sections(i).Footers(j).Range.ContentControls of every footer that exists, with each
    // control's ID; read once a document.
    const std::vector<std::pair<std::string, ComPtr<IDispatch>>>& FooterControls() {
        if (footer_controls_) return *footer_controls_;
        footer_controls_.emplace();
        ComPtr<IDispatch> sections = GetObject(doc_.Get(), L"Sections");
        const long count = Get(sections.Get(), L"Count").ToInt("Sections.Count");
        for (long s = 1; s <= count; ++s) {
            ComPtr<IDispatch> footers =
                GetObject(GetObject(sections.Get(), L"Item", {Variant::Int(s)},
                                    "Word hat einen Abschnitt nicht geliefert.")
                              .Get(),
                          L"Footers");
            // wdHeaderFooterPrimary, wdHeaderFooterFirstPage, wdHeaderFooterEvenPages
            for (long kind = 1; kind <= 3; ++kind) {
                ComPtr<IDispatch> footer = GetObject(footers.Get(), L"Item", {Variant::Int(kind)},
                                                     "Word hat eine Fußzeile nicht geliefert.");
                // A footer that does not exist gains a paragraph when its Range is read.
                if (!Get(footer.Get(), L"Exists").ToBool("HeaderFooter.Exists")) continue;
                ComPtr<IDispatch> controls =
                    GetObject(GetObject(footer.Get(), L"Range").Get(), L"ContentControls");
                const long n = Get(controls.Get(), L"Count").ToInt("ContentControls.Count");
                for (long i = 1; i <= n; ++i) {
                    ComPtr<IDispatch> control =
                        GetObject(controls.Get(), L"Item", {Variant::Int(i)},
                                  "Word hat ein Inhaltssteuerelement nicht geliefert.");
                    std::string id = Get(control.Get(), L"ID").ToText("ContentControl.ID");
                    footer_controls_->emplace_back(std::move(id), std::move(control));
                }
            }
        }
        return *footer_controls_;
    }

    ComPtr<IDispatch> app_, doc_;
    bool excel_, controls_;
    std::optional<std::vector<std::pair<std::string, ComPtr<IDispatch>>>> footer_controls_;
};

}  // namespace

DispatchOfficeHost::DispatchOfficeHost(IDispatch* application, TadxOfficeHostApp kind)
    : app_(application), kind_(kind) {}

std::string DispatchOfficeHost::Version() {
    return Get(app_.Get(), L"Version").ToText("Version");
}

std::unique_ptr<DocumentProperties> DispatchOfficeHost::ActiveDocumentProperties() {
    // Excel has no active workbook while only hidden ones are open: no error, no object.
    ComPtr<IDispatch> document =
        Get(app_.Get(), kind_ == ohaExcel ? L"ActiveWorkbook" : L"ActiveDocument").ToObject();
    if (!document) return nullptr;
    return std::make_unique<DispatchDocumentProperties>(
        GetObject(document.Get(), L"CustomDocumentProperties", {},
                  "Das Dokument hat keine benutzerdefinierten Eigenschaften."));
}

std::unique_ptr<DocumentFields> DispatchOfficeHost::ActiveDocumentFields() {
    bool excel = kind_ == ohaExcel;
    ComPtr<IDispatch> document =
        Get(app_.Get(), excel ? L"ActiveWorkbook" : L"ActiveDocument").ToObject();
    if (!document) return nullptr;
    // Content controls came with Word 2007.
    bool controls = !excel && std::atoi(Version().c_str()) >= 12;
    return std::make_unique<DispatchDocumentFields>(app_, std::move(document), excel, controls);
}

void DispatchOfficeHost::NewDocumentFrom(const std::string& path) {
    Call(GetObject(app_.Get(), kind_ == ohaExcel ? L"Workbooks" : L"Documents").Get(), L"Add",
         {Variant::Text(path)});
}

int DispatchOfficeHost::WorkbookCount() {
    return Get(GetObject(app_.Get(), L"Workbooks").Get(), L"Count").ToInt("Workbooks.Count");
}

void DispatchOfficeHost::SetActiveCellFormula(const std::string& text) {
    ComPtr<IDispatch> cell =
        GetObject(app_.Get(), L"ActiveCell", {},
                  "Es gibt keine aktive Zelle. Bitte wählen Sie eine Zelle in einem Arbeitsblatt.");
    Put(cell.Get(), L"FormulaR1C1", Variant::Text(text));
}

void DispatchOfficeHost::ShowExcelSaveAs(const std::string& name) {
    constexpr long kSaveAs = 5;  // xlDialogSaveAs
    ComPtr<IDispatch> dialog =
        GetObject(GetObject(app_.Get(), L"Dialogs").Get(), L"Item", {Variant::Int(kSaveAs)},
                  "Excel hat keinen Dialog \"Speichern unter\" geliefert.");
    Call(dialog.Get(), L"Show", {Variant::Text(name)});
}

void DispatchOfficeHost::ExportPdf(const std::string& path) {
    if (kind_ == ohaExcel) {
        constexpr long kTypePdf = 0;  // xlTypePDF; PDF/A as Office's policy says
        CallNamed(GetObject(app_.Get(), L"ActiveWorkbook", {}, "Es gibt keine aktive Arbeitsmappe.")
                      .Get(),
                  L"ExportAsFixedFormat",
                  {{L"Type", Variant::Int(kTypePdf)}, {L"Filename", Variant::Text(path)}});
        return;
    }
    constexpr long kFormatPdf = 17;  // wdExportFormatPDF
    CallNamed(ActiveDocument().Get(), L"ExportAsFixedFormat",
              {{L"OutputFileName", Variant::Text(path)},
               {L"ExportFormat", Variant::Int(kFormatPdf)},
               {L"UseISO19005_1", Variant::Bool(true)}});
}

int DispatchOfficeHost::DocumentCount() {
    return Get(GetObject(app_.Get(), L"Documents").Get(), L"Count").ToInt("Documents.Count");
}

ComPtr<IDispatch> DispatchOfficeHost::ActiveDocument() {
    return GetObject(app_.Get(), L"ActiveDocument", {}, "Es gibt kein aktives Dokument.");
}

int DispatchOfficeHost::ProtectionType() {
    return Get(ActiveDocument().Get(), L"ProtectionType").ToInt("ProtectionType");
}

int DispatchOfficeHost::FormFieldCount() {
    return Get(GetObject(ActiveDocument().Get(), L"FormFields").Get(), L"Count")
        .ToInt("FormFields.Count");
}

ComPtr<IDispatch> DispatchOfficeHost::FormField(const Variant& index) {
    return GetObject(GetObject(ActiveDocument().Get(), L"FormFields").Get(), L"Item", {index},
                     "Word hat das Formularfeld " + index.ToText("Item") + " nicht geliefert.");
}

std::string DispatchOfficeHost::FormFieldName(int index) {
    return Get(FormField(Variant::Int(index)).Get(), L"Name").ToText("FormField.Name");
}

bool DispatchOfficeHost::FormFieldIsTextInput(const std::string& name) {
    ComPtr<IDispatch> input = GetObject(FormField(Variant::Text(name)).Get(), L"TextInput", {},
                                        "Das Formularfeld \"" + name + "\" hat keine Texteingabe.");
    return Get(input.Get(), L"Valid").ToBool("TextInput.Valid");
}

void DispatchOfficeHost::SetFormFieldResult(const std::string& name, const std::string& text) {
    Put(FormField(Variant::Text(name)).Get(), L"Result", Variant::Text(text));
}

void DispatchOfficeHost::TypeText(const std::string& text) {
    ComPtr<IDispatch> selection =
        GetObject(app_.Get(), L"Selection", {}, "Word hat keine Markierung geliefert.");
    CallNamed(selection.Get(), L"TypeText", L"Text", Variant::Text(text));
}

void DispatchOfficeHost::ShowWordSaveAs(const std::string& name) {
    constexpr long kFileSaveAs = 84;  // wdDialogFileSaveAs
    ComPtr<IDispatch> dialog =
        GetObject(GetObject(app_.Get(), L"Dialogs").Get(), L"Item", {Variant::Int(kFileSaveAs)},
                  "Word hat keinen Dialog \"Speichern unter\" geliefert.");
    Put(dialog.Get(), L"Name", Variant::Text(name));
    Call(dialog.Get(), L"Show");
}

int DispatchOfficeHost::FormCount() {
    return Get(GetObject(app_.Get(), L"XDocuments").Get(), L"Count").ToInt("XDocuments.Count");
}

ComPtr<IDispatch> DispatchOfficeHost::Form() {
    ComPtr<IDispatch> window =
        GetObject(app_.Get(), L"ActiveWindow", {}, "InfoPath hat kein aktives Fenster.");
    return GetObject(window.Get(), L"XDocument", {}, "Im aktiven Fenster ist kein Formular.");
}

void DispatchOfficeHost::SetSelectionNamespaces(const std::string& declaration) {
    ComPtr<IDispatch> dom =
        GetObject(Form().Get(), L"DOM", {}, "Das Formular hat kein XML-Dokument.");
    // MSXML 3 and later accept XPath; older defaults (XSL patterns) reject some paths.
    Call(dom.Get(), L"setProperty", {Variant::Text("SelectionLanguage"), Variant::Text("XPath")});
    Call(dom.Get(), L"setProperty",
         {Variant::Text("SelectionNamespaces"), Variant::Text(declaration)});
}

ComPtr<IDispatch> DispatchOfficeHost::Node(const std::string& path) {
    ComPtr<IDispatch> dom =
        GetObject(Form().Get(), L"DOM", {}, "Das Formular hat kein XML-Dokument.");
    return GetObject(dom.Get(), L"selectSingleNode", {Variant::Text(path)},
                     "Der Pfad \"" + path + "\" bezeichnet kein Element des Formulars.");
}

std::string DispatchOfficeHost::NodeText(const std::string& path) {
    return Get(Node(path).Get(), L"Text").ToText("Text");
}

void DispatchOfficeHost::SetNodeText(const std::string& path, const std::string& text) {
    Put(Node(path).Get(), L"Text", Variant::Text(text));
}

std::string DispatchOfficeHost::FormUri() {
    return Get(Form().Get(), L"URI").ToText("URI");
}

bool DispatchOfficeHost::FormIsNew() {
    return Get(Form().Get(), L"IsNew").ToBool("IsNew");
}

void DispatchOfficeHost::SetSaveAsDialogFileName(const std::string& name) {
    Call(GetObject(Form().Get(), L"UI").Get(), L"SetSaveAsDialogFileName", {Variant::Text(name)});
}

void DispatchOfficeHost::SetSaveAsDialogLocation(const std::string& folder) {
    Call(GetObject(Form().Get(), L"UI").Get(), L"SetSaveAsDialogLocation", {Variant::Text(folder)});
}

void DispatchOfficeHost::SaveFormAs(const std::string& path) {
    Call(Form().Get(), L"SaveAs", {Variant::Text(path)});
}

}  // namespace vexo::office
