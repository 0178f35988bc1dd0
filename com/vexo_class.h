#pragma once

#include <windows.h>

#include <oaidl.h>

#include <memory>

#include "addin_connection.h"
#include "com_object.h"
#include "com_ptr.h"
#include "dispatch_extension.h"
#include "hresult_error.h"
#include "vexo_tlb.h"

namespace vexo::com {

// The add-in side answers through it; it is the glue's, so the glue needs nothing of com/.
using office::DispatchExtension;

// The error objects of every COM entry of Vexo.dll, as automation clients read them.
inline const win32::ErrorSource kVexoClassErrors{&IID_IVexoClass, L"Vexo.VexoClass"};
// The same for the members of IVexoLedger.
inline const win32::ErrorSource kVexoLedgerErrors{&IID_IVexoLedger, L"Vexo.VexoClass"};

// The creatable class VexoClass: the automation object IVexoClass through which macros and
// scripts read the next number, draw one and ask for the version, and IVexoLedger beside it,
// through which they draw from and read a range, list the ranges and void a number.
//
// IDispatch is served from the type library: a name or DISPID is looked up in IVexoClass,
// then in IVexoLedger (ITypeInfo::Invoke on that interface's vtable), so a script reaches both
// by name on the one object while early-bound callers keep IVexoClass's vtable as it was.
// Names and DISPIDs neither knows go to an optional DispatchExtension (see
// dispatch_extension.h). Interfaces are listed in one table in vexo_class.cpp: adding one
// (IDTExtensibility2, IRibbonExtensibility) is a base class here and a line there; IDispatch
// keeps answering with the IVexoClass vtable, whose IDispatch methods all bases share.
class TVexoClass final : public win32::ComObject<IVexoClass>,
                         public IVexoLedger,
                         public ISupportErrorInfo {
public:
    // The class factory's creation function: a new object, asked for `iid`.
    static HRESULT Create(REFIID iid, void** object);

    // Installs (or with nullptr removes) the resolver of extra IDispatch names; not owned, it
    // must stay valid while installed.
    void SetDispatchExtension(DispatchExtension* extension) { extension_ = extension; }

    // IUnknown, for both bases: the interface table of vexo_class.cpp and ComObject's count.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ComObject::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return ComObject::Release(); }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                               DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* arg_error) override;

    // IVexoClass
    STDMETHODIMP get_ReadCounter(VARIANT* value) override;
    STDMETHODIMP get_SetCounter(VARIANT* value) override;
    STDMETHODIMP get_GetVersion(VARIANT* value) override;

    // IVexoLedger
    STDMETHODIMP VoidNumber(BSTR number, BSTR reason) override;
    STDMETHODIMP DrawNumber(VARIANT range, VARIANT* value) override;
    STDMETHODIMP ReadNextNumber(VARIANT range, VARIANT* value) override;
    STDMETHODIMP get_Ranges(VARIANT* value) override;
    STDMETHODIMP WriteEInvoice(BSTR json, VARIANT range, VARIANT folder, VARIANT* value) override;
    STDMETHODIMP CheckEInvoice(BSTR json, VARIANT* value) override;
    STDMETHODIMP CancelEInvoice(BSTR number, BSTR range, BSTR reason, VARIANT folder,
                                VARIANT* value) override;
    STDMETHODIMP ReceiveEInvoice(BSTR path, VARIANT check_only, VARIANT* value) override;

    // ISupportErrorInfo
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

private:
    TVexoClass(win32::ComPtr<ITypeInfo> vexo_class, win32::ComPtr<ITypeInfo> vexo_ledger);
    ~TVexoClass() override;
    TVexoClass(const TVexoClass&) = delete;
    TVexoClass& operator=(const TVexoClass&) = delete;
    bool Answers(REFIID) const override { return false; }  // QueryInterface has its own table

    // Runs a member of the served interface `which` through its type information.
    HRESULT InvokeServed(int which, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* arg_error);

    win32::ComPtr<ITypeInfo> type_info_[2];  // by ServedInterface: IVexoClass, IVexoLedger
    DispatchExtension* extension_ = nullptr;
    // The add-in side: IDTExtensibility2, IRibbonExtensibility and the ribbon's callbacks.
    std::unique_ptr<office::AddinConnection> connection_;
};

}  // namespace vexo::com
