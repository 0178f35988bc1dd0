#pragma once

// The add-in object's life inside an Office host: connection and disconnection
// (IDTExtensibility2) and everything the connected module needs: the host operations, the
// command bar, the host's event sinks, the timer and the dialogs. The ribbon's part and
// callbacks are in ribbon_callbacks.cpp, the host's events in host_events.cpp, the host's
// recognition in host_recognition.cpp.
#include <memory>

#include "com_types.h"
#include "dispatch_extension.h"
#include "office_interfaces.h"

namespace vexo {
class TAddInModule;
}

namespace vexo::office {

class AddinConnection : public DispatchExtension {
public:
    // `outer` is the add-in object that holds this one: its IUnknown answers for the parts,
    // and its IDispatch becomes the COMAddIn's Object. Not owned.
    explicit AddinConnection(IDispatch* outer);
    ~AddinConnection() override;
    AddinConnection(const AddinConnection&) = delete;
    AddinConnection& operator=(const AddinConnection&) = delete;

    // The part that answers `iid` (IDTExtensibility2, IRibbonExtensibility), without a new
    // reference; nullptr for any other interface.
    IUnknown* Find(REFIID iid);

    // IDTExtensibility2. Any failure is shown in the add-in's error box; none escapes.
    HRESULT OnConnection(IDispatch* application, LONG connect_mode, IDispatch* addin_inst);
    HRESULT OnDisconnection(LONG remove_mode);
    // IRibbonExtensibility
    HRESULT GetCustomUI(BSTR ribbon_id, BSTR* ribbon_xml);

    // Ribbon callbacks by name.
    HRESULT GetIdOfName(const wchar_t* name, DISPID* id) override;
    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT* arg_error) override;

    bool connected() const { return session_ != nullptr; }
    TAddInModule* module() const;

private:
    class Extensibility;
    class Ribbon;
    struct Session;

    void Connect(IDispatch* application, IDispatch* addin_inst);
    void Disconnect(bool remove_bar) noexcept;
    void RunCallback(DISPID id, DISPPARAMS* params, VARIANT* result);
    void SetRibbonUi(ComPtr<IRibbonUI> ribbon_ui);

    IDispatch* outer_;
    std::unique_ptr<Extensibility> extensibility_;
    std::unique_ptr<Ribbon> ribbon_;
    std::unique_ptr<Session> session_;
};

}  // namespace vexo::office
