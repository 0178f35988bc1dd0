#include "fake_office.h"

#include <algorithm>
#include <cstdlib>

#include "com_object.h"
#include "dispatch.h"
#include "fake_values.h"
#include "files.h"

namespace vexo::fake {

using office::Bstr;
using office::Narrow;
using office::Wide;

namespace {

// IRibbonUI as Office hands it to onLoad: records the controls it is told to refresh.
class RibbonUI final : public office::ComObject<office::WithoutTypeInfo<documented::IRibbonUI>> {
public:
    explicit RibbonUI(std::vector<std::wstring>& log) : log_(log) {}
    HRESULT STDMETHODCALLTYPE Invalidate() override { return log_.push_back(L"*"), S_OK; }
    HRESULT STDMETHODCALLTYPE InvalidateControl(BSTR id) override {
        log_.push_back(id ? id : L"");
        return S_OK;
    }

private:
    bool Answers(REFIID iid) const override {
        return IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, documented::IID_IRibbonUI);
    }

    std::vector<std::wstring>& log_;
};

class RibbonControl final
    : public office::ComObject<office::WithoutTypeInfo<documented::IRibbonControl>> {
public:
    explicit RibbonControl(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE get_Id(BSTR* id) override {
        *id = Bstr::FromUtf8(id_).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Context(IDispatch** context) override {
        *context = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Tag(BSTR* tag) override {
        *tag = nullptr;
        return S_OK;
    }

private:
    bool Answers(REFIID iid) const override {
        return IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, documented::IID_IRibbonControl);
    }

    std::string id_;
};

}  // namespace

struct FakeOffice::BarState {
    std::wstring name;
    long position = 0;
    bool temporary = true;
    ComPtr<DispatchObject> object;
    ControlList controls;
    std::map<const DispatchObject*, ControlList> entries;  // of each pop-up
};

FakeOffice::FakeOffice(Kind kind, std::string version) : kind_(kind), version_(std::move(version)) {
    com_addin_ = DispatchObject::New();
    com_addin_->Property(L"ProgId", [](const Args&) { return Variant::Text("Vexo.VexoClass"); })
        .Property(
            L"Object", [this](const Args&) { return Variant::Object(com_addin_object_.Get()); },
            [this](const Args&, const VARIANT& v) { com_addin_object_ = Object(&v); },
            documented::dispid::kComAddInObject);
    app_ = MakeApplication();
}

FakeOffice::~FakeOffice() {
    if (addin_) DisconnectAddin();
    com_addin_object_.Reset();
    for (BarState* bar : bars_) delete bar;
}

bool FakeOffice::has_ribbon() const {
    return kind_ != Kind::InfoPath && std::atoi(version_.c_str()) >= 12;
}

ComPtr<DispatchObject> FakeOffice::MakeApplication() {
    auto app = DispatchObject::New();
    const char* name = kind_ == Kind::Excel  ? "Microsoft Excel"
                       : kind_ == Kind::Word ? "Microsoft Word"
                                             : "Microsoft Office InfoPath";
    app->Property(L"Name", [name](const Args&) { return Variant::Text(name); })
        .Property(L"Version",
                  [this](const Args&) {
                      if (version_fails) throw HostError{kVersionError};
                      return Variant::Text(version_);
                  })
        .Property(L"CommandBars", [this](const Args&) { return Of(MakeCommandBars()); })
        .Property(L"COMAddIns", [this](const Args&) {
            auto list = DispatchObject::New();
            list->Property(L"Count", [](const Args&) { return Variant::Int(1); })
                .Function(
                    L"Item",
                    [this](const Args& a) {
                        const VARIANT* i = Arg(a, 0);
                        if (V_VT(i) == VT_BSTR ? Text(i) != "Vexo.VexoClass" : Int(i) != 1)
                            throw HostError{"Index außerhalb des gültigen Bereichs"};
                        return Of(com_addin_);
                    },
                    {}, 0);
            return Of(list);
        });
    if (kind_ == Kind::Excel)
        AddExcelMembers(*app.Get());
    else if (kind_ == Kind::Word)
        AddWordMembers(*app.Get());
    else
        AddInfoPathMembers(*app.Get());
    return app;
}

ComPtr<DispatchObject> FakeOffice::MakeDocument(size_t index) {
    auto doc = DispatchObject::New();
    doc->Property(L"Name",
                  [this, index](const Args&) { return Variant::Text(documents[index].name); })
        .Property(L"CustomDocumentProperties",
                  [this, index](const Args&) { return Of(MakeProperties(index)); });
    doc->Property(L"Path",
                  [this, index](const Args&) { return Variant::Text(documents[index].path); });
    if (kind_ == Kind::Word) AddWordDocumentMembers(*doc.Get(), index);
    if (kind_ == Kind::Excel) AddExcelWorkbookMembers(*doc.Get(), index);
    return doc;
}

void FakeOffice::WriteExport(const std::string& path, const std::string& bytes) {
    if (!files::ReplaceAtomically(path, bytes)) throw HostError{"Die Datei ist schreibgeschützt."};
    ++exports;
}

ComPtr<DispatchObject> FakeOffice::MakeProperties(size_t index) {
    auto props = DispatchObject::New();
    props->Property(L"Count", [this, index](const Args&) {
        return Variant::Int(static_cast<long>(documents[index].properties.size()));
    });
    props->Function(L"Add",
                    [this, index](const Args& a) {
                        Document& d = documents[index];
                        std::string name = Text(Arg(a, 0));
                        if (d.properties.count(name)) throw HostError{"Ungültiger Prozeduraufruf"};
                        d.last_add_omitted_link_source =
                            a.size() == 5 && IsMissing(Arg(a, 4)) && V_VT(Arg(a, 4)) == VT_ERROR;
                        d.properties[name] = {Text(Arg(a, 3)), Int(Arg(a, 2))};
                        return Variant();
                    },
                    {L"Name", L"LinkToContent", L"Type", L"Value", L"LinkSource"});
    props->Function(
        L"Item",
        [this, index](const Args& a) {
            std::string name = Text(Arg(a, 0));
            auto& all = documents[index].properties;
            if (!all.count(name)) throw HostError{"Ungültiger Prozeduraufruf"};
            auto item = DispatchObject::New();
            item->Property(
                L"Value", [&all, name](const Args&) { return Variant::Text(all[name].value); },
                [&all, name](const Args&, const VARIANT& v) { all[name].value = Text(&v); });
            return Of(item);
        },
        {}, 0);
    return props;
}

ComPtr<DispatchObject> FakeOffice::MakeDialogs() {
    auto dialogs = DispatchObject::New();
    dialogs->Function(
        L"Item",
        [this](const Args& a) {
            long id = Int(Arg(a, 0));
            auto dialog = DispatchObject::New();
            dialog->AcceptAnyProperty();
            DispatchObject* self = dialog.Get();
            dialog->Function(L"Show", [this, id, self](const Args& args) {
                std::string name =
                    kind_ == Kind::Excel ? Text(Arg(args, 0)) : Text(self->Stored(L"Name").Get());
                dialogs_shown.push_back({id, name});
                return kind_ == Kind::Excel ? Variant::Bool(false) : Variant::Int(0);
            });
            return Of(dialog);
        },
        {}, 0);
    return dialogs;
}

// --- command bars

ComPtr<DispatchObject> FakeOffice::MakeCommandBars() {
    auto bars = DispatchObject::New();
    bars->Property(L"Count", [this](const Args&) { return Variant::Int((long)bars_.size()); })
        .Function(
            L"Item",
            [this](const Args& a) {
                const VARIANT* key = Arg(a, 0);
                if (V_VT(key) == VT_BSTR) {
                    for (BarState* b : bars_)
                        if (_wcsicmp(b->name.c_str(), Wide(Text(key)).c_str()) == 0)
                            return Of(b->object);
                } else if (long i = Int(key); i >= 1 && i <= (long)bars_.size()) {
                    return Of(bars_[i - 1]->object);
                }
                throw HostError{"Ungültiger Prozeduraufruf oder ungültiges Argument"};
            },
            {}, 0)
        .Function(L"Add",
                  [this](const Args& a) {
                      std::wstring name = Wide(Text(Arg(a, 0)));
                      for (BarState* b : bars_)
                          if (_wcsicmp(b->name.c_str(), name.c_str()) == 0)
                              throw HostError{"Ungültiger Prozeduraufruf oder ungültiges Argument"};
                      auto* bar = new BarState;
                      bar->name = name;
                      bar->position = IsMissing(Arg(a, 1)) ? 0 : Int(Arg(a, 1));
                      bar->temporary = IsMissing(Arg(a, 3)) ? false : Bool(Arg(a, 3));
                      bar->object = MakeBar(*bar);
                      bars_.push_back(bar);
                      ++bars_added_;
                      return Of(bar->object);
                  },
                  {L"Name", L"Position", L"MenuBar", L"Temporary"});
    return bars;
}

// A bar's controls, or a pop-up's: buttons with click events and pop-ups with controls of their
// own, each able to delete itself.
ComPtr<DispatchObject> FakeOffice::MakeControls(BarState& bar, ControlList& list) {
    auto controls = DispatchObject::New();
    BarState* b = &bar;
    ControlList* l = &list;
    controls->Property(L"Count", [l](const Args&) { return Variant::Int((long)l->size()); })
        .Function(
            L"Item",
            [l](const Args& a) {
                long i = Int(Arg(a, 0));
                if (i < 1 || i > (long)l->size()) throw HostError{"Ungültiger Index"};
                return Of((*l)[i - 1]);
            },
            {}, 0)
        .Function(
            L"Add",
            [b, l](const Args& a) {
                long type = Int(Arg(a, 0));
                if (type != documented::msoControlButton && type != documented::msoControlPopup)
                    throw HostError{"Nur Schaltflächen und Menüs"};
                long before = IsMissing(Arg(a, 3)) ? 0 : Int(Arg(a, 3));
                if (before < 0 || before > (long)l->size() + 1) throw HostError{"Ungültiger Index"};
                auto control = DispatchObject::New();
                DispatchObject* self = control.Get();
                control->AcceptAnyProperty()
                    .Property(L"Type", [type](const Args&) { return Variant::Int(type); })
                    .Function(L"Delete", [b, l, self](const Args&) {
                        b->entries.erase(self);
                        l->erase(std::remove_if(l->begin(), l->end(),
                                                [self](auto& p) { return p.Get() == self; }),
                                 l->end());
                        return Variant();
                    });
                if (type == documented::msoControlPopup) {
                    ControlList& entries = b->entries[self];
                    control->Property(L"Controls", [b, &entries](const Args&) {
                        return Of(MakeControls(*b, entries));
                    });
                } else {
                    control->AddEvents(documented::DIID_CommandBarButtonEvents);
                }
                l->insert(before ? l->begin() + (before - 1) : l->end(), control);
                return Of(control);
            },
            {L"Type", L"Id", L"Parameter", L"Before", L"Temporary"});
    return controls;
}

ComPtr<DispatchObject> FakeOffice::MakeBar(BarState& bar) {
    auto object = DispatchObject::New();
    BarState* b = &bar;
    object->AcceptAnyProperty()
        .Property(L"Name", [b](const Args&) { return Variant::Text(Narrow(b->name)); })
        .Property(L"Controls", [b](const Args&) { return Of(MakeControls(*b, b->controls)); })
        .Function(L"FindControl",
                  [b](const Args& a) {
                      std::string tag = IsMissing(Arg(a, 2)) ? "" : Text(Arg(a, 2));
                      for (auto& c : b->controls)
                          if (Text(c->Stored(L"Tag").Get()) == tag) return Of(c);
                      return Nothing();
                  },
                  {L"Type", L"Id", L"Tag", L"Visible", L"Recursive"})
        .Function(L"Delete", [this, b](const Args&) {
            bars_.erase(std::find(bars_.begin(), bars_.end(), b));
            b->controls.clear();
            b->entries.clear();
            // The object stays alive while the add-in holds it; the state goes with it.
            ComPtr<DispatchObject> keep = b->object;
            delete b;
            return Variant();
        });
    return object;
}

ComPtr<DispatchObject> FakeOffice::Bar(const std::wstring& name) const {
    for (BarState* b : bars_)
        if (b->name == name) return b->object;
    return {};
}

int FakeOffice::BarCount(const std::wstring& name) const {
    return static_cast<int>(
        std::count_if(bars_.begin(), bars_.end(), [&](BarState* b) { return b->name == name; }));
}

std::vector<ComPtr<DispatchObject>> FakeOffice::Controls(const std::wstring& name) const {
    for (BarState* b : bars_)
        if (b->name == name) return b->controls;
    return {};
}

std::vector<ComPtr<DispatchObject>> FakeOffice::Entries(const std::wstring& name, int index) const {
    for (BarState* b : bars_)
        if (b->name == name) {
            auto it = b->entries.find(b->controls.at(index).Get());
            return it == b->entries.end() ? ControlList() : it->second;
        }
    return {};
}

namespace {

void FireClick(DispatchObject* button) {
    VARIANT_BOOL cancel = VARIANT_FALSE;
    Variant cancel_ref;
    V_VT(cancel_ref.Get()) = VT_BOOL | VT_BYREF;
    V_BOOLREF(cancel_ref.Get()) = &cancel;
    button->Fire(documented::DIID_CommandBarButtonEvents, documented::dispid::kButtonClick,
                 {Variant::Object(button), cancel_ref});
}

}  // namespace

void FakeOffice::Click(const std::wstring& bar, int index) {
    FireClick(Controls(bar).at(index).Get());
}

void FakeOffice::ClickEntry(const std::wstring& bar, int index, int entry) {
    FireClick(Entries(bar, index).at(entry).Get());
}

int FakeOffice::ClickSinks(const std::wstring& bar) const {
    int n = 0;
    auto controls = Controls(bar);
    for (size_t i = 0; i < controls.size(); ++i) {
        n += controls[i]->Sinks(documented::DIID_CommandBarButtonEvents);
        for (auto& e : Entries(bar, static_cast<int>(i)))
            n += e->Sinks(documented::DIID_CommandBarButtonEvents);
    }
    return n;
}

// --- application events

void FakeOffice::FireApplicationEvent(DISPID id) {
    Variant doc = documents.empty() ? Nothing() : Of(MakeDocument(documents.size() - 1));
    VARIANT_BOOL cancel = VARIANT_FALSE;
    Variant cancel_ref;
    V_VT(cancel_ref.Get()) = VT_BOOL | VT_BYREF;
    V_BOOLREF(cancel_ref.Get()) = &cancel;
    bool before_close = id == documented::dispid::kWordDocumentBeforeClose ||
                        id == documented::dispid::kExcelWorkbookBeforeClose;
    std::vector<Variant> args{doc};
    if (before_close || id == documented::dispid::kExcelSheetSelectionChange)
        args.push_back(before_close ? cancel_ref : Nothing());
    if (kind_ == Kind::Excel) {
        app_->Fire(documented::DIID_ExcelAppEvents, id, args);
    } else {
        for (const IID& iid :
             {documented::DIID_WordApplicationEvents2, documented::DIID_WordApplicationEvents3,
              documented::DIID_WordApplicationEvents4})
            app_->Fire(iid, id, args);
    }
}

int FakeOffice::ApplicationSinks() const {
    return app_->Sinks(documented::DIID_ExcelAppEvents) +
           app_->Sinks(documented::DIID_WordApplicationEvents2) +
           app_->Sinks(documented::DIID_WordApplicationEvents3) +
           app_->Sinks(documented::DIID_WordApplicationEvents4);
}

// --- the add-in

HRESULT FakeOffice::LoadAddin(const std::wstring& prog_id) {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(prog_id.c_str(), &clsid);
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> object;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(object.Put()));
    if (FAILED(hr)) return hr;
    return ConnectAddin(object.Get());
}

HRESULT FakeOffice::ConnectAddin(IUnknown* addin) {
    auto extensibility = ComPtr<IUnknown>(addin).As<documented::IDTExtensibility2>(
        documented::IID_IDTExtensibility2);
    if (!extensibility) return E_NOINTERFACE;
    SAFEARRAY* custom = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    HRESULT hr = extensibility->OnConnection(app_.Get(), documented::ext_cm_Startup,
                                             com_addin_.Get(), &custom);
    SafeArrayDestroy(custom);
    if (FAILED(hr)) return hr;
    addin_ = ComPtr<IUnknown>(addin);
    if (!has_ribbon()) return S_OK;

    auto ribbon = ComPtr<IUnknown>(addin).As<documented::IRibbonExtensibility>(
        documented::IID_IRibbonExtensibility);
    if (!ribbon) return S_OK;
    ribbon_ = ComPtr<IDispatch>(ribbon.Get());
    Bstr xml;
    Bstr id(kind_ == Kind::Excel ? L"Microsoft.Excel.Workbook" : L"Microsoft.Word.Document");
    hr = ribbon->GetCustomUI(id.Get(), xml.Put());
    if (FAILED(hr)) return hr;
    ribbon_xml_ = xml.Get() ? std::wstring(xml.Get(), SysStringLen(xml.Get())) : L"";
    std::wstring on_load = RibbonAttribute("", L"onLoad");
    if (!on_load.empty()) {
        ribbon_ui_ = ComPtr<IDispatch>::Attach(new RibbonUI(invalidated));
        CallRibbon(on_load, {Variant::Object(ribbon_ui_.Get())});
    }
    return S_OK;
}

HRESULT FakeOffice::DisconnectAddin(LONG mode) {
    if (!addin_) return S_FALSE;
    auto extensibility =
        addin_.As<documented::IDTExtensibility2>(documented::IID_IDTExtensibility2);
    SAFEARRAY* custom = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    HRESULT hr = extensibility->OnDisconnection(mode, &custom);
    SafeArrayDestroy(custom);
    extensibility.Reset();
    ribbon_.Reset();
    ribbon_ui_.Reset();
    addin_.Reset();
    return hr;
}

ComPtr<IDispatch> FakeOffice::AddinObject() const {
    return com_addin_object_;
}

// --- ribbon

std::wstring FakeOffice::RibbonAttribute(const std::string& control_id, const wchar_t* name) const {
    size_t at = control_id.empty() ? ribbon_xml_.find(L"<customUI")
                                   : ribbon_xml_.find(L" id=\"" + Wide(control_id) + L"\"");
    if (at == std::wstring::npos) return {};
    size_t begin = ribbon_xml_.rfind(L'<', at), end = ribbon_xml_.find(L'>', at);
    std::wstring element = ribbon_xml_.substr(begin, end - begin);
    std::wstring key = std::wstring(L" ") + name + L"=\"";
    size_t value = element.find(key);
    if (value == std::wstring::npos) return {};
    value += key.size();
    return element.substr(value, element.find(L'"', value) - value);
}

Variant FakeOffice::CallRibbon(const std::wstring& callback, const std::vector<Variant>& args) {
    // As Office: GetIDsOfNames with the callback's name, then Invoke.
    DISPID id;
    LPOLESTR name = const_cast<LPOLESTR>(callback.c_str());
    office::Check(ribbon_->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), Narrow(callback));
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it->Get());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    Variant result;
    office::Check(
        ribbon_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result.Get(), nullptr, nullptr),
        Narrow(callback));
    return result;
}

bool FakeOffice::RibbonEnabled(const std::string& id) {
    auto control = ComPtr<IDispatch>::Attach(new RibbonControl(id));
    Variant v = CallRibbon(RibbonAttribute(id, L"getEnabled"), {Variant::Object(control.Get())});
    return V_VT(v.Get()) == VT_BOOL && V_BOOL(v.Get()) != VARIANT_FALSE;
}

void FakeOffice::ClickRibbon(const std::string& id) {
    auto control = ComPtr<IDispatch>::Attach(new RibbonControl(id));
    CallRibbon(RibbonAttribute(id, L"onAction"), {Variant::Object(control.Get())});
}

ComPtr<IDispatch> FakeOffice::RibbonImage(const std::string& control_id) {
    std::wstring image = RibbonAttribute(control_id, L"image");
    return CallRibbon(RibbonAttribute("", L"loadImage"), {Variant::Text(Narrow(image))}).ToObject();
}

void PumpMessages(int ms) {
    DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

}  // namespace vexo::fake
