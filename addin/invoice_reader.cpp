#include "invoice_reader.h"

#include <cctype>
#include <optional>

#include "document_terms.h"
#include "document_values.h"

namespace vexo::einvoice_document {
namespace {

std::string Quoted(const std::string& name) {
    return "\xC2\xBB" + name + "\xC2\xAB";  // »name«
}

std::string Key(const std::string& text) {
    return NameKey(text);
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", c);
                    out += esc;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// The members of one JSON object, in the order they were read.
class JsonObject {
public:
    void Add(const std::string& key, const std::string& raw) {
        text_ += (text_.empty() ? "" : ", ") + JsonString(key) + ": " + raw;
    }
    void AddText(const std::string& key, const std::string& value) { Add(key, JsonString(value)); }
    std::string Text() const { return "{" + text_ + "}"; }
    bool Empty() const { return text_.empty(); }

private:
    std::string text_;
};

const char* KindWord(ValueKind kind) {
    return kind == ValueKind::Date ? "kein Datum" : "keine Zahl";
}

// A term's value in the form FILE.json takes; nullopt when it is not one.
std::optional<std::string> Converted(ValueKind kind, const std::string& text) {
    switch (kind) {
        case ValueKind::Decimal: return DecimalOfText(text);
        case ValueKind::Date: return DateOfText(text);
        default: return text;
    }
}

std::optional<std::string> ConvertedCell(ValueKind kind, const SheetCell& cell, bool date1904) {
    switch (kind) {
        case ValueKind::Decimal: return DecimalOfCell(cell);
        case ValueKind::Date: return DateOfCell(cell, date1904);
        default: return TextOfCell(cell);
    }
}

bool IsEmpty(const SheetCell& cell) {
    return cell.kind == SheetCell::Kind::Empty ||
           (cell.kind == SheetCell::Kind::Text && TextOfCell(cell).empty());
}

std::string Shown(const SheetCell& cell) {
    return cell.kind == SheetCell::Kind::Text ? cell.value : cell.shown;
}

const Term* LineTermOf(const std::string& header) {
    return LineTermOfHeader(header);
}

// What the reader builds up, whichever host it reads.
struct Builder {
    DocumentInvoice result;
    JsonObject top, notes;
    std::string lines_json;

    void Value(const Term& term, const std::string& value, const std::string& where) {
        result.where[term.id] = where;
        if (PlaceOf(term.id) == Place::Note)
            notes.AddText(term.id, value);
        else
            top.AddText(term.id, value);
    }
    void Wrong(const Term& term, const std::string& where, const std::string& found) {
        result.where[term.id] = where;
        result.problems.push_back(where + ": " + Quoted(found) + " ist " +
                                  KindWord(KindOf(term.id)) + " (" + term.id + " " +
                                  LabelOf(term.id) + ").");
    }
    // One line of cells: header terms to texts (as read), with where each came from.
    struct Cell {
        const Term* term;
        std::string text;
        std::optional<std::string> value;
        std::string where;
    };
    void Line(std::vector<Cell> cells) {
        JsonObject line;
        ++result.lines;
        // EN 16931 wants every line numbered; a layout without the column counts them.
        bool has_id = false;
        for (const Cell& c : cells) has_id = has_id || std::string(c.term->id) == "BT-126";
        if (!has_id) line.AddText("BT-126", std::to_string(result.lines));
        for (const Cell& c : cells) {
            if (!c.value)
                Wrong(*c.term, c.where, c.text);
            else
                line.AddText(c.term->id, *c.value);
        }
        lines_json += (lines_json.empty() ? "" : ", ") + line.Text();
    }
    DocumentInvoice Finish() {
        if (!notes.Empty()) top.Add("BG-1", "[" + notes.Text() + "]");
        if (!lines_json.empty()) top.Add("BG-25", "[" + lines_json + "]");
        result.json = top.Text();
        return std::move(result);
    }
};

// --- Excel

class WorkbookReader {
public:
    explicit WorkbookReader(DocumentFields& fields)
        : fields_(fields), date1904_(fields.Date1904()) {
        // A sheet's own name "Rechnung!BT_44" counts as the workbook's.
        for (const std::string& name : fields_.Names()) {
            std::string bare =
                name.substr(name.find('!') == std::string::npos ? 0 : name.find('!') + 1);
            names_.emplace(Key(bare), name);
        }
    }

    DocumentInvoice Read() {
        for (const Term& term : kTerms) {
            if (PlaceOf(term.id) == Place::Line) continue;
            std::string looked = "Name " + Quoted(DocumentName(term.id)) + " oder " +
                                 Quoted(term.alias) + " (nicht in der Arbeitsmappe)";
            auto name = Find({DocumentName(term.id), term.alias});
            if (!name) {
                b_.result.where[term.id] = looked;
                continue;
            }
            SheetCell cell = fields_.NamedCell(*name, 1, 1);
            std::string where = "Zelle " + Quoted(Bare(*name)) + " (" + cell.address + ")";
            if (PlaceOf(term.id) == Place::Number) {
                b_.result.number = {NumberPlace::Kind::Cell, *name};
                b_.result.where[term.id] = where;
                continue;
            }
            if (IsEmpty(cell)) {
                b_.result.where[term.id] = where + ", leer";
                continue;
            }
            if (auto value = ConvertedCell(KindOf(term.id), cell, date1904_))
                b_.Value(term, *value, where);
            else
                b_.Wrong(term, where, Shown(cell));
        }
        ReadLines();
        return b_.Finish();
    }

private:
    std::optional<std::string> Find(std::initializer_list<std::string> candidates) {
        for (const std::string& c : candidates) {
            auto it = names_.find(Key(c));
            if (it != names_.end() && fields_.NamedRangeSize(it->second)) return it->second;
        }
        return std::nullopt;
    }
    static std::string Bare(const std::string& name) {
        size_t bang = name.find('!');
        return bang == std::string::npos ? name : name.substr(bang + 1);
    }

    void ReadLines() {
        auto name = Find({kLinesName, kLinesAlias});
        if (!name) {
            b_.result.where["BG-25"] = "Bereich " + Quoted(kLinesName) + " oder " +
                                       Quoted(kLinesAlias) + " (nicht in der Arbeitsmappe)";
            for (const Term& t : kTerms)
                if (PlaceOf(t.id) == Place::Line) b_.result.where[t.id] = b_.result.where["BG-25"];
            return;
        }
        auto [rows, columns] = *fields_.NamedRangeSize(*name);
        std::string range = "Bereich " + Quoted(Bare(*name));
        b_.result.where["BG-25"] = range;
        std::vector<const Term*> terms(columns + 1, nullptr);
        std::vector<std::string> headers(columns + 1);
        for (const Term& t : kTerms)
            if (PlaceOf(t.id) == Place::Line)
                b_.result.where[t.id] = range + ": keine Spalte " + Quoted(t.alias);
        for (int c = 1; c <= columns; ++c) {
            SheetCell header = fields_.NamedCell(*name, 1, c);
            headers[c] = TextOfCell(header);
            terms[c] = LineTermOf(headers[c]);
            if (terms[c])
                b_.result.where[terms[c]->id] = "Spalte " + Quoted(headers[c]) + " im " + range;
        }
        for (int r = 2; r <= rows; ++r) {
            std::vector<Builder::Cell> cells;
            bool empty = true;
            for (int c = 1; c <= columns; ++c) {
                if (!terms[c]) continue;
                SheetCell cell = fields_.NamedCell(*name, r, c);
                if (IsEmpty(cell)) continue;
                empty = false;
                cells.push_back({terms[c], Shown(cell),
                                 ConvertedCell(KindOf(terms[c]->id), cell, date1904_),
                                 "Zelle " + cell.address + " (Spalte " + Quoted(headers[c]) + ")"});
            }
            if (empty) break;  // the lines end at the first empty row
            b_.Line(std::move(cells));
        }
    }

    DocumentFields& fields_;
    bool date1904_;
    std::map<std::string, std::string> names_;
    Builder b_;
};

// --- Word

class DocumentReader {
public:
    DocumentReader(DocumentFields& fields, bool controls) : fields_(fields), controls_(controls) {}

    DocumentInvoice Read() {
        for (const Term& term : kTerms) {
            if (PlaceOf(term.id) == Place::Line) continue;
            std::string name = DocumentName(term.id);
            auto found = Find(term, name);
            if (!found) {
                b_.result.where[term.id] = std::string(controls_ ? "Inhaltssteuerelement, " : "") +
                                           "Formularfeld oder Textmarke " + Quoted(name) +
                                           " oder " + Quoted(term.alias) + " (nicht im Dokument)";
                continue;
            }
            auto& [where, text, place] = *found;
            if (PlaceOf(term.id) == Place::Number) {
                b_.result.number = place;
                b_.result.where[term.id] = where;
                continue;
            }
            if (text.empty()) {
                b_.result.where[term.id] = where + ", leer";
                continue;
            }
            if (auto value = Converted(KindOf(term.id), text))
                b_.Value(term, *value, where);
            else
                b_.Wrong(term, where, text);
        }
        ReadLines();
        return b_.Finish();
    }

private:
    struct Found {
        std::string where, text;
        NumberPlace place;
    };

    // Content controls first, then form fields, then bookmarks; a control that is empty gives
    // way to a filled one of the same tag.
    std::optional<Found> Find(const Term& term, const std::string& name) {
        std::optional<Found> found;
        if (controls_) {
            for (const std::string& tag : {name, std::string(term.id), std::string(term.alias)}) {
                for (const std::string& text : fields_.ControlTexts(tag)) {
                    std::string value = WordText(text);
                    if (!found || (found->text.empty() && !value.empty()))
                        found = Found{"Inhaltssteuerelement " + Quoted(tag),
                                      value,
                                      {NumberPlace::Kind::Control, tag}};
                }
                if (found) return found;
            }
        }
        for (const std::string& field : {name, std::string(term.alias)}) {
            if (auto text = fields_.FormFieldText(field))
                return Found{"Formularfeld " + Quoted(field),
                             WordText(*text),
                             {NumberPlace::Kind::FormField, field}};
        }
        for (const std::string& mark : {name, std::string(term.alias)}) {
            if (auto text = fields_.BookmarkText(mark))
                return Found{"Textmarke " + Quoted(mark),
                             WordText(*text),
                             {NumberPlace::Kind::Bookmark, mark}};
        }
        return std::nullopt;
    }

    void ReadLines() {
        std::optional<WordTable> table = fields_.Table(kLinesName);
        if (!table) table = fields_.Table(kLinesAlias);
        if (!table || table->rows.empty()) {
            b_.result.where["BG-25"] = "Tabelle mit der Textmarke oder dem Tag " +
                                       Quoted(kLinesName) + " oder " + Quoted(kLinesAlias) +
                                       " (nicht im Dokument)";
            for (const Term& t : kTerms)
                if (PlaceOf(t.id) == Place::Line) b_.result.where[t.id] = b_.result.where["BG-25"];
            return;
        }
        b_.result.where["BG-25"] = table->where;
        const auto& header = table->rows[0];
        std::vector<const Term*> terms;
        std::vector<std::string> headers;
        for (const Term& t : kTerms)
            if (PlaceOf(t.id) == Place::Line)
                b_.result.where[t.id] = table->where + ": keine Spalte " + Quoted(t.alias);
        for (const std::string& cell : header) {
            headers.push_back(WordText(cell));
            terms.push_back(LineTermOf(headers.back()));
            if (terms.back())
                b_.result.where[terms.back()->id] =
                    "Spalte " + Quoted(headers.back()) + " der " + table->where;
        }
        for (size_t r = 1; r < table->rows.size(); ++r) {
            std::vector<Builder::Cell> cells;
            bool empty = true;
            for (size_t c = 0; c < table->rows[r].size() && c < terms.size(); ++c) {
                if (!terms[c]) continue;
                std::string text = WordText(table->rows[r][c]);
                if (text.empty()) continue;
                empty = false;
                cells.push_back({terms[c], text, Converted(KindOf(terms[c]->id), text),
                                 table->where + ", Zeile " + std::to_string(r + 1) + ", Spalte " +
                                     Quoted(headers[c])});
            }
            if (empty) break;
            b_.Line(std::move(cells));
        }
    }

    DocumentFields& fields_;
    bool controls_;
    Builder b_;
};

}  // namespace

DocumentInvoice ReadDocumentInvoice(TadxOfficeHostApp kind, bool word_controls,
                                    DocumentFields& fields) {
    if (kind == ohaExcel) return WorkbookReader(fields).Read();
    return DocumentReader(fields, word_controls).Read();
}

}  // namespace vexo::einvoice_document
