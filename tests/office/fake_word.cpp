// The fake Word: documents, the selection, protection and form fields, the Save As dialog and
// Word's events.
#include "fake_office.h"
#include "fake_values.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include "dispatch.h"
#include "office_package.h"

namespace vexo::fake {

void FakeOffice::AddWordMembers(DispatchObject& app) {
    app.AddEvents(documented::DIID_WordApplicationEvents2);
    app.AddEvents(documented::DIID_WordApplicationEvents3);
    app.AddEvents(documented::DIID_WordApplicationEvents4);
    app.Property(L"Documents",
                 [this](const Args&) {
                     auto list = DispatchObject::New();
                     list->Property(L"Count", [this](const Args&) {
                         return Variant::Int(static_cast<long>(documents.size()));
                     });
                     list->Function(L"Add",
                                    [this](const Args& a) {
                                        const VARIANT* path = Arg(a, 0);
                                        if (path && !IsMissing(path)) {
                                            documents.push_back(NewDocumentFrom(Text(path)));
                                        } else {
                                            documents.emplace_back();
                                        }
                                        documents.back().name =
                                            "Dokument" + std::to_string(documents.size());
                                        FireApplicationEvent(documented::dispid::kWordNewDocument);
                                        return Of(MakeDocument(documents.size() - 1));
                                    },
                                    {L"Template", L"NewTemplate", L"DocumentType", L"Visible"});
                     return Of(list);
                 })
        .Property(L"ActiveDocument",
                  [this](const Args&) {
                      if (documents.empty())
                          throw HostError{
                              "Dieser Befehl ist nicht verfügbar, weil kein "
                              "Dokument geöffnet ist."};
                      return Of(MakeDocument(documents.size() - 1));
                  })
        .Property(L"Selection",
                  [this](const Args&) {
                      auto selection = DispatchObject::New();
                      selection->Function(L"TypeText",
                                          [this](const Args& a) {
                                              active().text += Text(Arg(a, 0));
                                              return Variant();
                                          },
                                          {L"Text"});
                      return Of(selection);
                  })
        .Property(L"Dialogs", [this](const Args&) { return Of(MakeDialogs()); })
        .Property(L"Options", [](const Args&) {
            auto options = DispatchObject::New();
            options->Property(L"DefaultFilePath", [](const Args& a) {
                if (Int(Arg(a, 0)) != 0) throw HostError{"Ungültiger Parameter"};
                return Variant::Text("C:\\Users\\buchhaltung\\Documents");  // wdDocumentsPath
            });
            return Of(options);
        });
}

namespace {

constexpr char kPlaceholder[] = "Klicken oder tippen Sie hier, um Text einzugeben.";
constexpr char kEndOfCell[] = "\r\a";

using Rows = std::vector<std::vector<std::string>>;

// A table's rows as Word's cells give their text: paragraphs joined by "\r".
Rows TableRows(const XmlElement& table) {
    Rows rows;
    for (const XmlElement* tr : table.Children("tr")) {
        std::vector<std::string>& row = rows.emplace_back();
        for (const XmlElement* tc : tr->Children("tc")) {
            std::string text;
            for (const XmlElement* p : tc->Children("p"))
                text += (text.empty() ? "" : "\r") + p->AllText();
            row.push_back(text);
        }
    }
    return rows;
}

// A story in document order: content controls (nested ones too), bookmarks and the first table
// inside each bookmark or block-level control; `footer` 0 for the main text, else the footer's
// WdHeaderFooterIndex.
void ReadBody(const XmlElement& element, Document& doc, std::map<std::string, std::string>& open,
              int footer = 0) {
    for (const auto& child : element.children) {
        const std::string local = child->Local();
        if (local == "bookmarkStart") {
            open[child->Attribute("id")] = child->Attribute("name");
            doc.bookmarks[child->Attribute("name")];
        } else if (local == "bookmarkEnd") {
            open.erase(child->Attribute("id"));
        } else if (local == "sdt") {
            const XmlElement* properties = child->Child("sdtPr");
            const XmlElement* content = child->Child("sdtContent");
            const XmlElement* tag = properties ? properties->Child("tag") : nullptr;
            const XmlElement* id = properties ? properties->Child("id") : nullptr;
            Document::Control control;
            control.tag = tag ? tag->Attribute("val") : "";
            control.id = id ? id->Attribute("val") : std::to_string(doc.controls.size() + 1);
            control.footer = footer;
            control.placeholder = properties && properties->Child("showingPlcHdr");
            control.text = control.placeholder || !content ? "" : content->AllText();
            doc.controls.push_back(control);
            if (!content) continue;
            if (const XmlElement* table = content->Child("tbl"))
                if (!doc.tables.count(control.tag)) doc.tables[control.tag] = TableRows(*table);
            ReadBody(*content, doc, open, footer);
        } else {
            if (local == "tbl")
                for (const auto& [id, name] : open)
                    if (!doc.tables.count(name)) {
                        doc.tables[name] = TableRows(*child);
                        doc.bookmarks[name] = child->AllText();
                    }
            ReadBody(*child, doc, open, footer);
        }
    }
}

}  // namespace

// What Word makes of a .dotx: a new, unsaved document with the template's main text (its
// content controls, bookmarks and tables), the content controls of its footers (other stories)
// and custom properties.
Document FakeOffice::NewDocumentFrom(const std::string& path) {
    std::map<std::string, std::string> parts = ReadPackage(path);
    auto main = parts.find("word/document.xml");
    if (main == parts.end()) throw HostError{"'" + path + "' ist keine Word-Vorlage."};
    Document doc;
    for (const auto& [name, value] : CustomProperties(parts)) doc.properties[name] = {value, 4};
    std::unique_ptr<XmlElement> xml = ParseXml(main->second);
    std::map<std::string, std::string> open;
    const XmlElement* body = xml->Child("body");
    if (body) ReadBody(*body, doc, open);

    // The last section's footers (sectPr's footerReference, by relationship id).
    std::map<std::string, std::string> targets;
    if (auto rels = parts.find("word/_rels/document.xml.rels"); rels != parts.end()) {
        std::unique_ptr<XmlElement> relationships = ParseXml(rels->second);
        for (const XmlElement* r : relationships->Children("Relationship"))
            targets[r->Attribute("Id")] = "word/" + r->Attribute("Target");
    }
    const XmlElement* section = body ? body->Child("sectPr") : nullptr;
    if (section)
        for (const XmlElement* reference : section->Children("footerReference")) {
            const std::string type = reference->Attribute("type");
            const int index = type == "first" ? 2 : type == "even" ? 3 : 1;
            auto part = parts.find(targets[reference->Attribute("id")]);
            if (part == parts.end()) continue;
            std::map<std::string, std::string> footer_open;
            std::unique_ptr<XmlElement> footer = ParseXml(part->second);
            ReadBody(*footer, doc, footer_open, index);
        }
    return doc;
}

// A ContentControl: Tag, ID, ShowingPlaceholderText and its Range's Text.
ComPtr<DispatchObject> FakeOffice::MakeContentControl(size_t index, size_t at) {
    auto& c = documents[index].controls[at];
    auto control = DispatchObject::New();
    control->Property(L"Tag", [&c](const Args&) { return Variant::Text(c.tag); })
        .Property(L"ID", [&c](const Args&) { return Variant::Text(c.id); })
        .Property(L"ShowingPlaceholderText",
                  [&c](const Args&) { return Variant::Bool(c.placeholder); })
        .Property(L"Range", [this, index, &c](const Args&) {
            return Of(MakeWordRange(
                index, [&c] { return c.placeholder ? kPlaceholder : c.text; },
                [&c](const std::string& t) {
                    c.text = t;
                    c.placeholder = false;
                },
                c.tag));
        });
    return control;
}

// A list of content controls as Word hands one out: Count and Item(1-based).
static ComPtr<DispatchObject> MakeControlList(std::function<ComPtr<DispatchObject>(size_t)> make,
                                              std::vector<size_t> found) {
    auto list = DispatchObject::New();
    list->Property(L"Count",
                   [found](const Args&) { return Variant::Int(static_cast<long>(found.size())); });
    list->Function(
        L"Item",
        [make, found](const Args& i) {
            long n = Int(Arg(i, 0));
            if (n < 1 || n > static_cast<long>(found.size()))
                throw HostError{"Das angeforderte Element ist nicht vorhanden."};
            return Of(make(found[n - 1]));
        },
        {L"Index"}, 0);
    return list;
}

// A Range with Text (get and put) and Tables, which holds `table` when the range has one.
ComPtr<DispatchObject> FakeOffice::MakeWordRange(size_t index, std::function<std::string()> get,
                                                 std::function<void(const std::string&)> put,
                                                 std::string table) {
    auto range = DispatchObject::New();
    range->Property(
        L"Text", [get](const Args&) { return Variant::Text(get()); },
        [put](const Args&, const VARIANT& v) { put(Text(&v)); });
    range->Property(L"Tables", [this, index, table](const Args&) {
        auto tables = DispatchObject::New();
        bool has = documents[index].tables.count(table) > 0;
        tables->Property(L"Count", [has](const Args&) { return Variant::Int(has ? 1 : 0); });
        tables->Function(
            L"Item",
            [this, index, table, has](const Args& a) {
                if (!has || Int(Arg(a, 0)) != 1)
                    throw HostError{"Das angeforderte Element ist nicht vorhanden."};
                auto& rows = documents[index].tables[table];
                auto object = DispatchObject::New();
                auto count = [](long n) {
                    auto c = DispatchObject::New();
                    c->Property(L"Count", [n](const Args&) { return Variant::Int(n); });
                    return Of(c);
                };
                long columns = rows.empty() ? 0 : static_cast<long>(rows[0].size());
                object
                    ->Property(L"Rows",
                               [&rows](const Args&) {
                                   auto list = DispatchObject::New();
                                   list->Property(L"Count", [&rows](const Args&) {
                                       return Variant::Int(static_cast<long>(rows.size()));
                                   });
                                   // Rows.Add: a row like the last one, empty, at the end.
                                   list->Function(
                                       L"Add",
                                       [&rows](const Args&) {
                                           rows.emplace_back(rows.empty() ? 0 : rows.back().size());
                                           return Variant();
                                       },
                                       {L"BeforeRow"});
                                   // Rows(i).Delete: the rows below move up.
                                   list->Function(
                                       L"Item",
                                       [&rows](const Args& which) {
                                           long i = Int(Arg(which, 0));
                                           if (i < 1 || i > static_cast<long>(rows.size()))
                                               throw HostError{
                                                   "Das angeforderte Element ist nicht "
                                                   "vorhanden."};
                                           auto row = DispatchObject::New();
                                           row->Function(L"Delete", [&rows, i](const Args&) {
                                               if (i > static_cast<long>(rows.size()))
                                                   throw HostError{"Das Objekt wurde gelöscht."};
                                               rows.erase(rows.begin() + (i - 1));
                                               return Variant();
                                           });
                                           return Of(row);
                                       },
                                       {L"Index"}, 0);
                                   return Of(list);
                               })
                    .Property(L"Columns", [count, columns](const Args&) { return count(columns); })
                    .Function(
                        L"Cell",
                        [this, index, &rows](const Args& c) {
                            long r = Int(Arg(c, 0)), k = Int(Arg(c, 1));
                            if (r < 1 || r > static_cast<long>(rows.size()) || k < 1 ||
                                k > static_cast<long>(rows[r - 1].size()))
                                throw HostError{"Das angeforderte Element ist nicht vorhanden."};
                            std::string& text = rows[r - 1][k - 1];
                            auto cell = DispatchObject::New();
                            cell->Property(L"Range", [this, index, &text](const Args&) {
                                return Of(MakeWordRange(
                                    index, [&text] { return text + kEndOfCell; },
                                    [&text](const std::string& t) { text = t; }, ""));
                            });
                            return Of(cell);
                        },
                        {L"Row", L"Column"});
                return Of(object);
            },
            {L"Index"}, 0);
        return Of(tables);
    });
    return range;
}

void FakeOffice::AddWordDocumentMembers(DispatchObject& doc, size_t index) {
    doc.Function(
        L"ExportAsFixedFormat",
        [this](const Args& a) {
            constexpr long kFormatPdf = 17;  // wdExportFormatPDF
            if (Int(Arg(a, 1)) != kFormatPdf) throw HostError{"Ungültiges Exportformat"};
            const VARIANT* iso = Arg(a, 13);
            WriteExport(Text(Arg(a, 0)), iso && !IsMissing(iso) && Bool(iso) ? pdf_a : plain_pdf);
            return Variant();
        },
        {L"OutputFileName", L"ExportFormat", L"OpenAfterExport", L"OptimizeFor", L"Range", L"From",
         L"To", L"Item", L"IncludeDocProps", L"KeepIRM", L"CreateBookmarks", L"DocStructureTags",
         L"BitmapMissingFonts", L"UseISO19005_1", L"FixedFormatExtClassPtr"});
    // Bookmarks: Exists, Item(name).Range, Add(name, range). Replacing a bookmark's text
    // removes the bookmark, as in Word.
    doc.Property(L"Bookmarks", [this, index](const Args&) {
        auto marks = DispatchObject::New();
        auto& all = documents[index].bookmarks;
        marks
            ->Function(
                L"Exists",
                [&all](const Args& a) { return Variant::Bool(all.count(Text(Arg(a, 0))) > 0); },
                {L"Name"})
            .Function(
                L"Item",
                [this, index, &all](const Args& a) {
                    std::string name = Text(Arg(a, 0));
                    if (!all.count(name))
                        throw HostError{"Das angeforderte Element ist nicht vorhanden."};
                    auto text = std::make_shared<std::string>(all[name]);
                    auto mark = DispatchObject::New();
                    mark->Property(L"Range", [this, index, &all, name, text](const Args&) {
                        return Of(MakeWordRange(
                            index, [text] { return *text; },
                            [&all, name, text](const std::string& t) {
                                *text = t;
                                all.erase(name);
                            },
                            name));
                    });
                    return Of(mark);
                },
                {L"Index"}, 0)
            .Function(L"Add",
                      [&all](const Args& a) {
                          ComPtr<IDispatch> range = Object(Arg(a, 1));
                          if (!range) throw HostError{"Typen unverträglich"};
                          all[Text(Arg(a, 0))] = office::Get(range.Get(), L"Text").ToText("Text");
                          return Variant();
                      },
                      {L"Name", L"Range"});
        return Of(marks);
    });
    // Content controls came with Word 2007: Word 2003 does not know the member. The fake's
    // SelectContentControlsByTag returns the main text's controls alone, as
    // Document.ContentControls does; a footer's are in its Range.ContentControls.
    if (std::atof(version_.c_str()) >= 12)
        doc.Function(
            L"SelectContentControlsByTag",
            [this, index](const Args& a) {
                std::string tag = Text(Arg(a, 0));
                std::vector<size_t> found;
                auto& controls = documents[index].controls;
                for (size_t i = 0; i < controls.size(); ++i)
                    if (controls[i].tag == tag && controls[i].footer == 0) found.push_back(i);
                return Of(MakeControlList(
                    [this, index](size_t at) { return MakeContentControl(index, at); }, found));
            },
            {L"Tag"});
    // Sections(1).Footers(i): Exists, Range.ContentControls. One section; the primary footer
    // exists always (as in Word), the first-page and even-page ones where the template has them.
    doc.Property(L"Sections", [this, index](const Args&) {
        auto sections = DispatchObject::New();
        sections->Property(L"Count", [](const Args&) { return Variant::Int(1); });
        sections->Function(
            L"Item",
            [this, index](const Args& a) {
                if (Int(Arg(a, 0)) != 1)
                    throw HostError{"Das angeforderte Element ist nicht vorhanden."};
                auto section = DispatchObject::New();
                section->Property(L"Footers", [this, index](const Args&) {
                    auto footers = DispatchObject::New();
                    footers->Function(
                        L"Item",
                        [this, index](const Args& f) {
                            const long which = Int(Arg(f, 0));
                            if (which < 1 || which > 3)
                                throw HostError{"Das angeforderte Element ist nicht vorhanden."};
                            std::vector<size_t> found;
                            const auto& controls = documents[index].controls;
                            for (size_t i = 0; i < controls.size(); ++i)
                                if (controls[i].footer == which) found.push_back(i);
                            const bool exists = which == 1 || !found.empty();
                            auto footer = DispatchObject::New();
                            footer->Property(
                                L"Exists", [exists](const Args&) { return Variant::Bool(exists); });
                            footer->Property(L"Range", [this, index, found](const Args&) {
                                auto range = DispatchObject::New();
                                range->Property(L"ContentControls",
                                                [this, index, found](const Args&) {
                                                    return Of(MakeControlList(
                                                        [this, index](size_t at) {
                                                            return MakeContentControl(index, at);
                                                        },
                                                        found));
                                                });
                                return Of(range);
                            });
                            return Of(footer);
                        },
                        {L"Index"}, 0);
                    return Of(footers);
                });
                return Of(section);
            },
            {L"Index"}, 0);
        return Of(sections);
    });

    doc.Property(L"ProtectionType",
                 [this, index](const Args&) { return Variant::Int(documents[index].protection); })
        .Property(L"FormFields", [this, index](const Args&) {
            auto fields = DispatchObject::New();
            auto& list = documents[index].fields;
            fields
                ->Property(
                    L"Count",
                    [&list](const Args&) { return Variant::Int(static_cast<long>(list.size())); })
                .Function(
                    L"Item",
                    [&list](const Args& a) {
                        const VARIANT* key = Arg(a, 0);
                        Document::FormField* field = nullptr;
                        if (V_VT(key) == VT_BSTR) {
                            for (auto& f : list)
                                if (f.name == Text(key)) field = &f;
                        } else if (long i = Int(key); i >= 1 && i <= (long)list.size()) {
                            field = &list[i - 1];
                        }
                        if (!field) throw HostError{"Das angeforderte Element existiert nicht."};
                        auto object = DispatchObject::New();
                        object
                            ->Property(L"Name",
                                       [field](const Args&) { return Variant::Text(field->name); })
                            .Property(L"TextInput",
                                      [field](const Args&) {
                                          auto input = DispatchObject::New();
                                          input->Property(L"Valid", [field](const Args&) {
                                              return Variant::Bool(field->text_input);
                                          });
                                          return Of(input);
                                      })
                            .Property(
                                L"Result",
                                [field](const Args&) { return Variant::Text(field->result); },
                                [field](const Args&, const VARIANT& v) {
                                    field->result = Text(&v);
                                });
                        return Of(object);
                    },
                    {}, 0);
            return Of(fields);
        });
}

}  // namespace vexo::fake
