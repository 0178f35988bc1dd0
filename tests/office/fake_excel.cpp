// The fake Excel: workbooks, the active cell, the Save As dialog and Excel's events.
#include "fake_office.h"
#include "fake_values.h"

namespace vexo::fake {

void FakeOffice::AddExcelMembers(DispatchObject& app) {
    app.AddEvents(documented::DIID_ExcelAppEvents);
    app.Property(L"Workbooks",
                 [this](const Args&) {
                     auto list = DispatchObject::New();
                     list->Property(L"Count", [this](const Args&) {
                         return Variant::Int(static_cast<long>(documents.size()));
                     });
                     return Of(list);
                 })
        .Property(L"ActiveWorkbook",
                  [this](const Args&) {
                      if (documents.empty() || hidden_workbooks_only) return Nothing();
                      return Of(MakeDocument(documents.size() - 1));
                  })
        .Property(L"ActiveCell",
                  [this](const Args&) {
                      if (documents.empty() || !active().has_active_cell) return Nothing();
                      auto cell = DispatchObject::New();
                      cell->Property(
                          L"FormulaR1C1",
                          [this](const Args&) { return Variant::Text(active().cell); },
                          [this](const Args&, const VARIANT& v) { active().cell = Text(&v); });
                      return Of(cell);
                  })
        .Property(L"Dialogs", [this](const Args&) { return Of(MakeDialogs()); })
        .Property(L"DefaultFilePath",
                  [](const Args&) { return Variant::Text("C:\\Users\\buchhaltung\\Documents"); });
}

Variant Number(double value) {
    Variant v;
    V_VT(v.Put()) = VT_R8;
    V_R8(v.Get()) = value;
    return v;
}

Variant ErrorValue(long code) {
    Variant v;
    V_VT(v.Put()) = VT_ERROR;
    V_ERROR(v.Get()) = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, code);
    return v;
}

namespace {

std::string ColumnLetters(int column) {
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

}  // namespace

// Workbook.Names: Count, Item(index or name) with Name and RefersToRange, which fails as
// Excel's does for a name that stands for a constant.
void FakeOffice::AddExcelWorkbookMembers(DispatchObject& book, size_t index) {
    // No PDF/A argument: Office's policy UseISO19005-1 decides.
    book.Function(L"ExportAsFixedFormat",
                  [this](const Args& a) {
                      constexpr long kTypePdf = 0;  // xlTypePDF
                      if (Int(Arg(a, 0)) != kTypePdf) throw HostError{"Ungültiger Typ"};
                      WriteExport(Text(Arg(a, 1)), pdfa_policy ? pdf_a : plain_pdf);
                      return Variant();
                  },
                  {L"Type", L"Filename", L"Quality", L"IncludeDocProperties", L"IgnorePrintAreas",
                   L"From", L"To", L"OpenAfterPublish", L"FixedFormatExtClassPtr"});
    book.Property(L"Date1904",
                  [this, index](const Args&) { return Variant::Bool(documents[index].date1904); });
    book.Property(L"Names", [this, index](const Args&) {
        auto names = DispatchObject::New();
        names->Property(L"Count", [this, index](const Args&) {
            return Variant::Int(static_cast<long>(documents[index].names.size()));
        });
        names->Function(
            L"Item",
            [this, index](const Args& a) {
                auto& list = documents[index].names;
                const Document::Name* found = nullptr;
                const VARIANT* key = Arg(a, 0);
                if (V_VT(key) == VT_BSTR) {
                    for (const auto& n : list)
                        if (_stricmp(n.name.c_str(), Text(key).c_str()) == 0) found = &n;
                } else if (long i = Int(key); i >= 1 && i <= static_cast<long>(list.size())) {
                    found = &list[i - 1];
                }
                if (!found) throw HostError{"Anwendungs- oder objektdefinierter Fehler"};
                Document::Name n = *found;
                auto name = DispatchObject::New();
                name->Property(L"Name", [n](const Args&) { return Variant::Text(n.name); })
                    .Property(L"RefersToRange", [this, index, n](const Args&) {
                        if (n.rows == 0)
                            throw HostError{"Anwendungs- oder objektdefinierter Fehler"};
                        return Of(MakeRange(index, n.sheet, n.row, n.column, n.rows, n.columns));
                    });
                return Of(name);
            },
            {L"Index", L"IndexLocal", L"RefersTo"}, 0);
        return Of(names);
    });
}

// A block of cells: Rows, Columns, Cells.Item(row, column), and for one cell Value2, Text,
// Address, Worksheet, FormulaR1C1 and NumberFormat. Value2 set keeps a text as text, as Excel
// does in a cell formatted "@".
ComPtr<DispatchObject> FakeOffice::MakeRange(size_t index, const std::string& sheet, int row,
                                             int column, int rows, int columns) {
    auto range = DispatchObject::New();
    auto count = [](long n) {
        auto object = DispatchObject::New();
        object->Property(L"Count", [n](const Args&) { return Variant::Int(n); });
        return Of(object);
    };
    std::string key = sheet + "!" + ColumnLetters(column) + std::to_string(row);
    range->Property(L"Rows", [count, rows](const Args&) { return count(rows); })
        .Property(L"Columns", [count, columns](const Args&) { return count(columns); })
        .Property(L"Cells",
                  [this, index, sheet, row, column](const Args&) {
                      auto cells = DispatchObject::New();
                      cells->Function(
                          L"Item",
                          [this, index, sheet, row, column](const Args& a) {
                              return Of(MakeRange(index, sheet, row + Int(Arg(a, 0)) - 1,
                                                  column + Int(Arg(a, 1)) - 1, 1, 1));
                          },
                          {L"RowIndex", L"ColumnIndex"}, 0);
                      return Of(cells);
                  })
        .Property(
            L"Value2",
            [this, index, key](const Args&) {
                auto& cells = documents[index].cells;
                auto it = cells.find(key);
                return it == cells.end() ? Variant() : it->second.value2;
            },
            [this, index, key](const Args&, const VARIANT& v) {
                Document::Cell& cell = documents[index].cells[key];
                cell.value2 = Variant::Text(Text(&v));
                cell.text = Text(&v);
            })
        .Property(
            L"NumberFormat",
            [this, index, key](const Args&) {
                return Variant::Text(documents[index].number_formats[key]);
            },
            [this, index, key](const Args&, const VARIANT& v) {
                documents[index].number_formats[key] = Text(&v);
            })
        .Property(L"Text",
                  [this, index, key](const Args&) {
                      auto& cells = documents[index].cells;
                      auto it = cells.find(key);
                      return Variant::Text(it == cells.end() ? "" : it->second.text);
                  })
        .Property(
            L"FormulaR1C1",
            [this, index, key](const Args&) {
                return Variant::Text(documents[index].cells[key].text);
            },
            [this, index, key](const Args&, const VARIANT& v) {
                documents[index].cells[key] = {Variant::Text(Text(&v)), Text(&v)};
            })
        .Function(L"Address",
                  [row, column](const Args& a) {
                      const VARIANT* row_absolute = Arg(a, 0);
                      const VARIANT* column_absolute = Arg(a, 1);
                      bool r = !row_absolute || IsMissing(row_absolute) || Bool(row_absolute);
                      bool c =
                          !column_absolute || IsMissing(column_absolute) || Bool(column_absolute);
                      return Variant::Text((c ? "$" : "") + ColumnLetters(column) + (r ? "$" : "") +
                                           std::to_string(row));
                  },
                  {L"RowAbsolute", L"ColumnAbsolute"})
        .Property(L"Worksheet", [sheet](const Args&) {
            auto object = DispatchObject::New();
            object->Property(L"Name", [sheet](const Args&) { return Variant::Text(sheet); });
            return Of(object);
        });
    return range;
}

}  // namespace vexo::fake
