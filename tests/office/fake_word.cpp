// The fake Word: documents, the selection, protection and form fields, the Save As dialog and
// Word's events.
#include "fake_office.h"
#include "fake_values.h"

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
        .Property(L"Dialogs", [this](const Args&) { return Of(MakeDialogs()); });
}

void FakeOffice::AddWordDocumentMembers(DispatchObject& doc, size_t index) {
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
