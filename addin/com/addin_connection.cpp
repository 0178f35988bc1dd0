#include "addin_connection.h"

#include <cwchar>
#include <string>
#include <utility>

#include "addin_module.h"
#include "call_arguments.h"
#include "command_bar.h"
#include "dispatch.h"
#include "dispatch_office_host.h"
#include "event_sink.h"
#include "host_events.h"
#include "host_recognition.h"
#include "ribbon_callbacks.h"
#include "ribbon_xml.h"
#include "windows_ui_services.h"

namespace vexo::office {

// What lives from connection to disconnection, in the order it is built.
struct AddinConnection::Session : public CommandSurface {
    ComPtr<IDispatch> application;
    ComPtr<IDispatch> addin_inst;
    TadxOfficeHostApp kind = ohaExcel;
    std::unique_ptr<DispatchOfficeHost> host;
    std::unique_ptr<WindowsUiServices> ui;
    std::unique_ptr<TAddInModule> module;
    std::unique_ptr<OfficeCommandBar> bar;
    ComPtr<IRibbonUI> ribbon_ui;
    std::unique_ptr<EventConnection> events;

    void BarButtonChanged(int index) override {
        if (bar) bar->Show(index, module->BarButtonEnabled(index), module->BarButtonVisible(index));
    }
    void RibbonButtonChanged(int group, int button) override {
        const RibbonButtonSpec* spec = FindRibbonButton(group, button);
        if (!ribbon_ui || !spec) return;
        Bstr id = Bstr::FromUtf8(spec->id);
        Check(ribbon_ui->InvalidateControl(id.Get()), "IRibbonUI.InvalidateControl");
    }
};

// IDTExtensibility2 of the add-in object: a part whose identity is the outer object's.
class AddinConnection::Extensibility : public ObjectPart<WithoutTypeInfo<IDTExtensibility2>> {
public:
    explicit Extensibility(AddinConnection& owner) : ObjectPart(owner.outer_), owner_(owner) {}

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        static constexpr const wchar_t* kNames[] = {L"OnConnection", L"OnDisconnection",
                                                    L"OnAddInsUpdate", L"OnStartupComplete",
                                                    L"OnBeginShutdown"};
        if (!names || !ids || count == 0) return E_INVALIDARG;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        for (DISPID i = 0; i < 5; ++i)
            if (_wcsicmp(names[0], kNames[i]) == 0) ids[0] = i + 1;
        return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT* arg_error) override {
        if (id < dispid::kOnConnection || id > dispid::kOnBeginShutdown)
            return DISP_E_MEMBERNOTFOUND;
        if (HRESULT hr = CheckCall(flags, params, arg_error); FAILED(hr)) return hr;
        auto integer = [&](UINT index) -> LONG {
            const VARIANT* v = Argument(params, index);
            Variant copy;
            if (!v || FAILED(VariantChangeType(copy.Get(), const_cast<VARIANT*>(v), 0, VT_I4)))
                return 0;
            return V_I4(copy.Get());
        };
        switch (id) {
            case dispid::kOnConnection:
                if (params->cArgs < 3) return DISP_E_BADPARAMCOUNT;
                return owner_.OnConnection(ObjectArgument(params, 0).Get(), integer(1),
                                           ObjectArgument(params, 2).Get());
            case dispid::kOnDisconnection: return owner_.OnDisconnection(integer(0));
            case dispid::kOnAddInsUpdate:
            case dispid::kOnStartupComplete:
            case dispid::kOnBeginShutdown: return S_OK;
            default: return DISP_E_MEMBERNOTFOUND;
        }
    }

    HRESULT STDMETHODCALLTYPE OnConnection(IDispatch* application, LONG connect_mode,
                                           IDispatch* addin_inst, SAFEARRAY**) override {
        return owner_.OnConnection(application, connect_mode, addin_inst);
    }
    HRESULT STDMETHODCALLTYPE OnDisconnection(LONG remove_mode, SAFEARRAY**) override {
        return owner_.OnDisconnection(remove_mode);
    }
    HRESULT STDMETHODCALLTYPE OnAddInsUpdate(SAFEARRAY**) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStartupComplete(SAFEARRAY**) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnBeginShutdown(SAFEARRAY**) override { return S_OK; }

private:
    AddinConnection& owner_;
};

AddinConnection::AddinConnection(IDispatch* outer)
    : outer_(outer),
      extensibility_(std::make_unique<Extensibility>(*this)),
      ribbon_(std::make_unique<Ribbon>(*this)) {}

AddinConnection::~AddinConnection() {
    Disconnect(false);
}

IUnknown* AddinConnection::Find(REFIID iid) {
    if (IsEqualIID(iid, IID_IDTExtensibility2)) return extensibility_.get();
    if (IsEqualIID(iid, IID_IRibbonExtensibility)) return ribbon_.get();
    return nullptr;
}

TAddInModule* AddinConnection::module() const {
    return session_ ? session_->module.get() : nullptr;
}

HRESULT AddinConnection::OnConnection(IDispatch* application, LONG, IDispatch* addin_inst) {
    if (!application) return E_INVALIDARG;
    if (session_) return S_OK;  // connected already
    return GuardOfficeEntry(E_FAIL, [&] {
        try {
            Connect(application, addin_inst);
        } catch (...) {
            Disconnect(false);
            throw;
        }
        return S_OK;
    });
}

void AddinConnection::Connect(IDispatch* application, IDispatch* addin_inst) {
    TadxOfficeHostApp kind;
    if (!RecognizeHost(application, kind))
        throw Error("Vexo unterstützt nur Excel, Word und InfoPath.");
    auto session = std::make_unique<Session>();
    Session& s = *session;
    s.application = ComPtr<IDispatch>(application);
    s.kind = kind;
    s.host = std::make_unique<DispatchOfficeHost>(application, kind);
    s.ui = std::make_unique<WindowsUiServices>([this] {
        if (TAddInModule* m = module()) m->timResetInsertTimer();
    });
    s.module = std::make_unique<TAddInModule>(kind, *s.host, s, *s.ui);
    session_ = std::move(session);

    // A macro reaches this object as Application.COMAddIns("Vexo.VexoClass").Object. Only
    // macros need it: a host that refuses it still gets a working add-in.
    if (addin_inst) {
        try {
            Put(addin_inst, L"Object", Variant::Object(outer_));
            s.addin_inst = ComPtr<IDispatch>(addin_inst);
        } catch (const Error&) {
        }
    }

    s.events = ConnectHostEvents(application, kind, *s.module);

    s.module->adxCOMAddInModuleAddInInitialize();

    // Classic menus before Office 2007; InfoPath keeps them (the tab is not offered there).
    // Made after the start-up, which reads the ranges "Einfügen..." offers. A host that does
    // not tell its version gets them too. That failure is the module's
    // start-up to report (it reads the version again), not a reason to refuse the connection.
    int major = 0;
    try {
        major = MajorVersion(s.host->Version());
    } catch (const Error&) {
    }
    if (major < 12 || kind == ohaInfoPath) {
        TAddInModule* m = s.module.get();
        s.bar = std::make_unique<OfficeCommandBar>(
            application, [m](int i) { return m->BarButtonEnabled(i); },
            [m](int i) { return m->BarButtonVisible(i); },
            [m](int i) { m->CommandBarButtonClick(i); }, m->MenuRanges(),
            [m](int i, int range) { m->CommandBarRangeClick(i, range); });
    }
}

HRESULT AddinConnection::OnDisconnection(LONG remove_mode) {
    Disconnect(remove_mode == ext_dm_UserClosed);
    return S_OK;
}

void AddinConnection::Disconnect(bool remove_bar) noexcept {
    std::unique_ptr<Session> s = std::move(session_);
    if (!s) return;
    // Teardown must finish: each step reports its own failure and the next one runs.
    auto step = [](auto&& body) {
        GuardOfficeEntry(S_OK, [&] {
            body();
            return S_OK;
        });
    };
    step([&] { s->events.reset(); });
    step([&] {
        if (s->bar && remove_bar) s->bar->Delete();
    });
    step([&] { s->bar.reset(); });
    step([&] { s->ui->StopTimer(); });
    s->ribbon_ui.Reset();
    s->module.reset();
    step([&] { s->ui.reset(); });
    s->host.reset();
    // The host may be past caring while it shuts down; a refusal here is no news to the user.
    if (s->addin_inst) {
        try {
            Put(s->addin_inst.Get(), L"Object", Variant::Object(nullptr));
        } catch (const Error&) {
        }
    }
}

void AddinConnection::SetRibbonUi(ComPtr<IRibbonUI> ribbon_ui) {
    if (session_) session_->ribbon_ui = std::move(ribbon_ui);
}

}  // namespace vexo::office
