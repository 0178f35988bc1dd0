#pragma once

// What the add-in reads of an invoice in the active workbook or document, and where it puts
// the number: one member per Office operation, as OfficeHost has them. Failures throw
// vexo::Error with a message for the user.
#include <optional>
#include <string>
#include <vector>

namespace vexo {

// One cell as Excel hands it to automation.
struct SheetCell {
    enum class Kind { Empty, Number, Text, Logical, Error };
    Kind kind = Kind::Empty;  // of Range.Value2 (an empty string counts as Empty)
    double number = 0;        // Value2 of a number; dates are serial numbers
    std::string value;        // Value2 of a text
    std::string shown;        // Range.Text: as the cell shows it
    std::string address;      // "Rechnung!B8"
};

// A Word table: each cell's Range.Text as Word gives it, end-of-cell mark included.
struct WordTable {
    std::string where;  // "Tabelle »BG_25«"
    std::vector<std::vector<std::string>> rows;
};

class DocumentFields {
public:
    virtual ~DocumentFields() = default;

    // The folder the document was saved in (Workbook.Path, Document.Path); empty while it is
    // unsaved.
    virtual std::string Folder() = 0;
    // The folder Save As offers an unsaved document (Excel: Application.DefaultFilePath; Word:
    // Options.DefaultFilePath(wdDocumentsPath)).
    virtual std::string DefaultFolder() = 0;

    // Excel: Workbook.Date1904, the date system of its serial numbers (days from 1904-01-01
    // instead of from 1900, as workbooks made on a Mac may count).
    virtual bool Date1904() = 0;
    // Excel: the workbook's names (Workbook.Names(i).Name; a sheet's own names with their
    // "Sheet!" prefix).
    virtual std::vector<std::string> Names() = 0;
    // Rows and columns of Names(name).RefersToRange; nullopt when the name refers to no range.
    virtual std::optional<std::pair<int, int>> NamedRangeSize(const std::string& name) = 0;
    // RefersToRange.Cells(row, column), 1-based.
    virtual SheetCell NamedCell(const std::string& name, int row, int column) = 0;
    // RefersToRange.Cells(1, 1).FormulaR1C1 = text: as "Einfügen" puts the number in.
    virtual void SetNamedCell(const std::string& name, const std::string& text) = 0;
    // RefersToRange.Cells(1, 1): NumberFormat = "@", then Value2 = text: text as it stands,
    // whatever it looks like ("01067", "+49 30 123456").
    virtual void SetNamedCellText(const std::string& name, const std::string& text) = 0;
    // RefersToRange.Cells(row, column), 1-based: Value2 = number, the cell's number format kept
    // (a date cell shows the serial number as its date).
    virtual void SetCellNumber(const std::string& name, int row, int column, double number) = 0;
    // RefersToRange.Cells(row, column): NumberFormat = "@", then Value2 = text.
    virtual void SetCellText(const std::string& name, int row, int column,
                             const std::string& text) = 0;
    // RefersToRange.Rows(row).EntireRow.Insert, `count` times: rows inside the range, which
    // grows by them (its formats taken from the row above).
    virtual void InsertRangeRows(const std::string& name, int row, int count) = 0;

    // Word 2007 and later: the controls tagged `tag`, each one's Range.Text ("" for a control
    // that shows its placeholder text): SelectContentControlsByTag(tag) for the main text, and
    // the footers' by Sections(i).Footers(j).Range.ContentControls, which that call may not
    // reach.
    virtual std::vector<std::string> ControlTexts(const std::string& tag) = 0;
    virtual void SetControlText(const std::string& tag, const std::string& text) = 0;
    // Word: FormFields(name).Result and Bookmarks(name).Range.Text; nullopt when there is none.
    virtual std::optional<std::string> FormFieldText(const std::string& name) = 0;
    virtual std::optional<std::string> BookmarkText(const std::string& name) = 0;
    // The bookmark's text replaced, the bookmark kept around the new text.
    virtual void SetBookmarkText(const std::string& name, const std::string& text) = 0;
    // The first table in the bookmark `name`, else in the content control tagged `name`.
    virtual std::optional<WordTable> Table(const std::string& name) = 0;
    // That table's rows from `first_row` (1-based) on given `rows`' texts, cell by cell
    // (Cell(r, c).Range.Text); rows are added (Rows.Add) while the table has too few.
    virtual void WriteTableRows(const std::string& name, int first_row,
                                const std::vector<std::vector<std::string>>& rows) = 0;
    // That table's rows from `first_row` (1-based) on deleted (Rows(i).Delete, the last first).
    virtual void DeleteTableRows(const std::string& name, int first_row) = 0;
};

}  // namespace vexo
