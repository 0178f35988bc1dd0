// The fake InfoPath: forms as MSXML documents, the active window's XDocument and its Save As.
#include "dispatch.h"
#include "fake_office.h"
#include "fake_values.h"

namespace vexo::fake {
namespace {

// MinGW declares it but no library defines it.
constexpr CLSID CLSID_DOMDocument30 = {
    0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};

}  // namespace

void FakeOffice::AddInfoPathMembers(DispatchObject& app) {
    app.Property(L"XDocuments",
                 [this](const Args&) {
                     auto list = DispatchObject::New();
                     list->Property(L"Count", [this](const Args&) {
                         return Variant::Int(static_cast<long>(forms.size()));
                     });
                     return Of(list);
                 })
        .Property(L"ActiveWindow", [this](const Args&) { return Of(MakeInfoPathWindow()); });
}

ComPtr<DispatchObject> FakeOffice::MakeInfoPathWindow() {
    auto window = DispatchObject::New();
    window->Property(L"XDocument", [this](const Args&) {
        if (forms.empty()) throw HostError{"Im Fenster ist kein Formular geöffnet."};
        Form* form = &forms.back();
        auto xdoc = DispatchObject::New();
        xdoc->Property(L"DOM", [form](const Args&) { return Variant::Object(form->dom.Get()); })
            .Property(L"URI", [form](const Args&) { return Variant::Text(form->uri); })
            .Property(L"IsNew", [form](const Args&) { return Variant::Bool(form->is_new); })
            .Property(L"UI",
                      [form](const Args&) {
                          auto ui = DispatchObject::New();
                          ui->Function(L"SetSaveAsDialogFileName", [form](const Args& a) {
                                form->dialog_file_name = Text(Arg(a, 0));
                                return Variant();
                            }).Function(L"SetSaveAsDialogLocation", [form](const Args& a) {
                              form->dialog_location = Text(Arg(a, 0));
                              return Variant();
                          });
                          return Of(ui);
                      })
            .Function(L"SaveAs", [form](const Args& a) {
                form->saved_as = Text(Arg(a, 0));
                office::Call(form->dom.Get(), L"save", {Variant::Text(form->saved_as)});
                form->uri = form->saved_as;
                form->is_new = false;
                return Variant();
            });
        return Of(xdoc);
    });
    return window;
}

Form& FakeOffice::OpenForm(const std::string& xml, const std::string& uri, bool is_new) {
    Form form;
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(form.dom.Put()));
    office::Check(hr, "CoCreateInstance(DOMDocument30)");
    office::Call(form.dom.Get(), L"loadXML", {Variant::Text(xml)});
    form.uri = uri;
    form.is_new = is_new;
    forms.push_back(std::move(form));
    return forms.back();
}

std::string FakeOffice::FormXml(size_t index) const {
    return office::Get(forms[index].dom.Get(), L"xml").ToText("xml");
}

}  // namespace vexo::fake
