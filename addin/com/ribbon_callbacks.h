#pragma once

// IRibbonExtensibility of the add-in object, and the ribbon's callbacks that Office calls on
// it by name (their bodies are AddinConnection's, in ribbon_callbacks.cpp).
#include <cwchar>

#include "addin_connection.h"
#include "call_arguments.h"
#include "com_types.h"

namespace vexo::office {

// IRibbonExtensibility of the add-in object. Office calls the ribbon's callbacks by name on
// the object it got from this QueryInterface, so this part serves them too.
class AddinConnection::Ribbon : public ObjectPart<WithoutTypeInfo<IRibbonExtensibility>> {
public:
    explicit Ribbon(AddinConnection& owner) : ObjectPart(owner.outer_), owner_(owner) {}

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        if (!names || !ids || count == 0) return E_INVALIDARG;
        for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (_wcsicmp(names[0], L"GetCustomUI") == 0) {
            ids[0] = dispid::kGetCustomUI;
            return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
        }
        HRESULT hr = owner_.GetIdOfName(names[0], ids);
        return SUCCEEDED(hr) && count > 1 ? DISP_E_UNKNOWNNAME : hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* arg_error) override {
        if (id != dispid::kGetCustomUI)
            return owner_.Invoke(id, flags, params, result, exception, arg_error);
        if (HRESULT hr = CheckCall(flags, params, arg_error); FAILED(hr)) return hr;
        const VARIANT* ribbon_id = Argument(params, 0);
        if (!ribbon_id || V_VT(ribbon_id) != VT_BSTR) return DISP_E_TYPEMISMATCH;
        BSTR xml = nullptr;
        HRESULT hr = owner_.GetCustomUI(V_BSTR(ribbon_id), &xml);
        if (SUCCEEDED(hr) && result) {
            VariantInit(result);
            V_VT(result) = VT_BSTR;
            V_BSTR(result) = xml;
        } else {
            SysFreeString(xml);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetCustomUI(BSTR ribbon_id, BSTR* ribbon_xml) override {
        return owner_.GetCustomUI(ribbon_id, ribbon_xml);
    }

private:
    AddinConnection& owner_;
};

}  // namespace vexo::office
