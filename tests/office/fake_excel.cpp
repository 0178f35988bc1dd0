// The fake Excel: workbooks, the active cell, the Save As dialog and Excel's events.
#include <cstdlib>

#include "fake_office.h"
#include "fake_values.h"
#include "office_package.h"

namespace vexo::fake {

void FakeOffice::AddExcelMembers(DispatchObject& app) {
    app.AddEvents(documented::DIID_ExcelAppEvents);
    app.Property(L"Workbooks",
                 [this](const Args&) {
                     auto list = DispatchObject::New();
                     list->Property(L"Count", [this](const Args&) {
                         return Variant::Int(static_cast<long>(documents.size()));
                     });
                     list->Function(L"Add",
                                    [this](const Args& a) {
                                        const VARIANT* path = Arg(a, 0);
                                        if (path && !IsMissing(path)) {
                                            documents.push_back(NewWorkbookFrom(Text(path)));
                                        } else {
                                            documents.emplace_back();
                                            documents.back().name =
                                                "Mappe" + std::to_string(documents.size());
                                        }
                                        FireApplicationEvent(documented::dispid::kExcelNewWorkbook);
                                        return Of(MakeDocument(documents.size() - 1));
                                    },
                                    {L"Template"});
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

// "B8" -> (8, 2); (0, 0) for no cell reference. '$' aside.
std::pair<int, int> CellOf(const std::string& reference) {
    int row = 0, column = 0;
    for (char c : reference) {
        if (c == '$') continue;
        if (c >= 'A' && c <= 'Z' && row == 0)
            column = column * 26 + (c - 'A' + 1);
        else if (c >= '0' && c <= '9')
            row = row * 10 + (c - '0');
        else
            return {0, 0};
    }
    return {row, column};
}

// Excel's built-in number formats that templates use by their number.
std::string BuiltInFormat(long id) {
    switch (id) {
        case 0: return "General";
        case 14: return "m/d/yyyy";
        case 49: return "@";
        default: return "General";
    }
}

// A definedName's reference "'Rechnung'!$A$20:$H$40" as a name over cells; rows 0 when it is
// no single block of cells (a constant, a formula).
Document::Name NameOf(std::string name, const std::string& reference) {
    Document::Name n;
    n.name = std::move(name);
    n.rows = 0;
    size_t bang = reference.rfind('!');
    if (bang == std::string::npos) return n;
    std::string sheet = reference.substr(0, bang);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
        sheet = sheet.substr(1, sheet.size() - 2);
        for (size_t at = sheet.find("''"); at != std::string::npos; at = sheet.find("''", at + 1))
            sheet.erase(at, 1);
    }
    std::string cells = reference.substr(bang + 1);
    size_t colon = cells.find(':');
    auto [row, column] = CellOf(cells.substr(0, colon));
    auto [last_row, last_column] =
        colon == std::string::npos ? std::pair(row, column) : CellOf(cells.substr(colon + 1));
    if (row == 0 || last_row == 0) return n;
    n.sheet = sheet;
    n.row = row;
    n.column = column;
    n.rows = last_row - row + 1;
    n.columns = last_column - column + 1;
    return n;
}

std::string CellKey(const std::string& sheet, int row, int column) {
    return sheet + "!" + ColumnLetters(column) + std::to_string(row);
}

}  // namespace

// What Excel makes of an .xltx: a new, unsaved workbook named after the template, with the
// template's cells (formulas not calculated: their cells stay empty), number formats, names
// (a sheet's own ones as "Sheet!Name"), date system and custom properties.
Document FakeOffice::NewWorkbookFrom(const std::string& path) {
    std::map<std::string, std::string> parts = ReadPackage(path);
    auto part = [&](const std::string& name) -> const std::string& {
        auto it = parts.find(name);
        if (it == parts.end()) throw HostError{"'" + path + "' ist keine Excel-Vorlage."};
        return it->second;
    };
    Document book;
    std::string file = path.substr(path.find_last_of("\\/") + 1);
    book.name = file.substr(0, file.rfind('.')) + "1";
    for (const auto& [name, value] : CustomProperties(parts)) book.properties[name] = {value, 4};

    std::unique_ptr<XmlElement> workbook = ParseXml(part("xl/workbook.xml"));
    if (const XmlElement* settings = workbook->Child("workbookPr"))
        book.date1904 =
            settings->Attribute("date1904") == "1" || settings->Attribute("date1904") == "true";
    std::map<std::string, std::string> targets;  // relationship id -> part
    std::unique_ptr<XmlElement> relationships = ParseXml(part("xl/_rels/workbook.xml.rels"));
    for (const XmlElement* r : relationships->Children("Relationship"))
        targets[r->Attribute("Id")] = "xl/" + r->Attribute("Target");
    std::vector<std::string> strings;
    if (parts.count("xl/sharedStrings.xml")) {
        std::unique_ptr<XmlElement> shared = ParseXml(part("xl/sharedStrings.xml"));
        for (const XmlElement* si : shared->Children("si")) strings.push_back(si->AllText());
    }
    std::vector<std::string> formats;  // by style index
    if (parts.count("xl/styles.xml")) {
        std::unique_ptr<XmlElement> styles = ParseXml(part("xl/styles.xml"));
        std::map<long, std::string> codes;
        if (const XmlElement* list = styles->Child("numFmts"))
            for (const XmlElement* f : list->Children("numFmt"))
                codes[std::atol(f->Attribute("numFmtId").c_str())] = f->Attribute("formatCode");
        if (const XmlElement* xfs = styles->Child("cellXfs"))
            for (const XmlElement* xf : xfs->Children("xf")) {
                long id = std::atol(xf->Attribute("numFmtId").c_str());
                formats.push_back(codes.count(id) ? codes[id] : BuiltInFormat(id));
            }
    }

    std::vector<std::string> sheets;
    if (const XmlElement* list = workbook->Child("sheets"))
        for (const XmlElement* sheet : list->Children("sheet")) {
            const std::string title = sheet->Attribute("name");
            sheets.push_back(title);
            std::unique_ptr<XmlElement> xml = ParseXml(part(targets[sheet->Attribute("id")]));
            const XmlElement* data = xml->Child("sheetData");
            if (!data) continue;
            for (const XmlElement* row : data->Children("row"))
                for (const XmlElement* c : row->Children("c")) {
                    auto [r, k] = CellOf(c->Attribute("r"));
                    const std::string key = CellKey(title, r, k);
                    size_t style = std::strtoul(c->Attribute("s").c_str(), nullptr, 10);
                    if (style < formats.size() && formats[style] != "General")
                        book.number_formats[key] = formats[style];
                    const XmlElement* v = c->Child("v");
                    if (!v || c->Child("f")) continue;
                    const std::string type = c->Attribute("t");
                    Document::Cell cell;
                    if (type == "s") {
                        size_t i = std::strtoul(v->text.c_str(), nullptr, 10);
                        cell.text = i < strings.size() ? strings[i] : "";
                        cell.value2 = Variant::Text(cell.text);
                    } else if (type == "str" || type == "inlineStr") {
                        cell.text = v->text;
                        cell.value2 = Variant::Text(cell.text);
                    } else if (type == "b") {
                        cell.value2 = Variant::Bool(v->text == "1");
                        cell.text = v->text == "1" ? "WAHR" : "FALSCH";
                    } else {
                        cell.value2 = Number(std::strtod(v->text.c_str(), nullptr));
                        cell.text = v->text;
                    }
                    if (!cell.text.empty()) book.cells[key] = cell;
                }
        }

    if (const XmlElement* list = workbook->Child("definedNames"))
        for (const XmlElement* defined : list->Children("definedName")) {
            std::string name = defined->Attribute("name");
            const std::string local = defined->Attribute("localSheetId");
            if (name.rfind("_xlnm.", 0) == 0) name = name.substr(6);
            if (!local.empty()) {
                size_t i = std::strtoul(local.c_str(), nullptr, 10);
                if (i < sheets.size()) name = sheets[i] + "!" + name;
            }
            book.names.push_back(NameOf(name, defined->AllText()));
        }
    return book;
}

// Excel moves what lies at and below `row` down; a name over that row grows by it, one that
// starts there moves. The new row takes the number formats of the row above.
void FakeOffice::InsertSheetRow(size_t index, const std::string& sheet, int row) {
    Document& book = documents[index];
    const std::string prefix = sheet + "!";
    auto shift = [&](auto& map) {
        std::remove_reference_t<decltype(map)> moved;
        for (auto& [key, value] : map) {
            auto [r, k] =
                key.rfind(prefix, 0) == 0 ? CellOf(key.substr(prefix.size())) : std::pair(0, 0);
            moved[r >= row ? CellKey(sheet, r + 1, k) : key] = std::move(value);
        }
        map = std::move(moved);
    };
    shift(book.cells);
    shift(book.number_formats);
    std::map<std::string, std::string> above;
    for (const auto& [key, format] : book.number_formats)
        if (key.rfind(prefix, 0) == 0 && CellOf(key.substr(prefix.size())).first == row - 1)
            above[CellKey(sheet, row, CellOf(key.substr(prefix.size())).second)] = format;
    for (auto& [key, format] : above) book.number_formats[key] = format;
    for (Document::Name& n : book.names) {
        if (n.sheet != sheet || n.rows == 0) continue;
        if (n.row >= row)
            ++n.row;
        else if (n.row + n.rows - 1 >= row)
            ++n.rows;
    }
}

// Value2 as Excel keeps it: numbers and dates as doubles (a date as its serial number in the
// workbook's date system), a text as text in a cell formatted "@", else a text that reads as
// a number as that number.
void FakeOffice::PutValue2(size_t index, const std::string& key, const VARIANT& value) {
    Document& book = documents[index];
    Document::Cell& cell = book.cells[key];
    switch (V_VT(&value)) {
        case VT_BSTR: {
            std::string text = Text(&value);
            auto format = book.number_formats.find(key);
            char* end = nullptr;
            double number = std::strtod(text.c_str(), &end);
            if ((format == book.number_formats.end() || format->second != "@") && !text.empty() &&
                end == text.c_str() + text.size()) {
                cell = {Number(number), text};
            } else {
                cell = {Variant::Text(text), text};
            }
            return;
        }
        case VT_BOOL:
            cell = {Variant::Bool(Bool(&value)), Bool(&value) ? "WAHR" : "FALSCH"};
            return;
        case VT_EMPTY: cell = {}; return;
        default: {
            Variant number;
            if (FAILED(VariantChangeType(number.Get(), const_cast<VARIANT*>(&value), 0, VT_R8)))
                throw HostError{"Typen unverträglich"};
            double n = V_R8(number.Get());
            if (V_VT(&value) == VT_DATE && book.date1904) n -= 1462;
            char text[64];
            snprintf(text, sizeof text, "%.15g", n);
            cell = {Number(n), text};
        }
    }
}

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
    std::string key = CellKey(sheet, row, column);
    range
        ->Property(L"Rows",
                   [this, index, sheet, row, rows](const Args&) {
                       auto list = DispatchObject::New();
                       list->Property(L"Count", [rows](const Args&) { return Variant::Int(rows); });
                       list->Function(
                           L"Item",
                           [this, index, sheet, row](const Args& a) {
                               const int at = row + Int(Arg(a, 0)) - 1;
                               auto line = DispatchObject::New();
                               line->Property(L"EntireRow", [this, index, sheet, at](const Args&) {
                                   auto entire = DispatchObject::New();
                                   entire->Function(L"Insert",
                                                    [this, index, sheet, at](const Args&) {
                                                        InsertSheetRow(index, sheet, at);
                                                        return Variant::Bool(true);
                                                    },
                                                    {L"Shift", L"CopyOrigin"});
                                   return Of(entire);
                               });
                               return Of(line);
                           },
                           {L"RowIndex"}, 0);
                       return Of(list);
                   })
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
            [this, index, key](const Args&, const VARIANT& v) { PutValue2(index, key, v); })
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
