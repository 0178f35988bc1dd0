#include "call_arguments.h"

namespace vexo::office {
namespace {

// A by-reference argument must point somewhere; one inside a by-reference VARIANT as well.
bool Readable(const VARIANT& v) {
    if (!(V_VT(&v) & VT_BYREF)) return true;
    if (!V_BYREF(&v)) return false;
    if (V_VT(&v) != (VT_VARIANT | VT_BYREF)) return true;
    const VARIANT& inner = *V_VARIANTREF(&v);
    return !(V_VT(&inner) & VT_BYREF) || V_BYREF(&inner);
}

}  // namespace

HRESULT CheckCall(WORD flags, const DISPPARAMS* params, UINT* arg_error) {
    if (!(flags & DISPATCH_METHOD) || (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)))
        return DISP_E_MEMBERNOTFOUND;
    if (!params || (params->cArgs > 0 && !params->rgvarg) ||
        (params->cNamedArgs > 0 && !params->rgdispidNamedArgs) ||
        params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;
    for (UINT i = 0; i < params->cArgs; ++i) {
        if (!Readable(params->rgvarg[i])) {
            if (arg_error) *arg_error = i;
            return DISP_E_TYPEMISMATCH;
        }
    }
    return S_OK;
}

const VARIANT* Argument(const DISPPARAMS* params, UINT index) {
    if (!params || index >= params->cArgs) return nullptr;
    const VARIANT* v = &params->rgvarg[params->cArgs - 1 - index];
    return V_VT(v) == (VT_VARIANT | VT_BYREF) ? V_VARIANTREF(v) : v;
}

ComPtr<IDispatch> ObjectArgument(const DISPPARAMS* params, UINT index) {
    const VARIANT* v = Argument(params, index);
    if (!v) return {};
    Variant copy;
    VariantCopy(copy.Get(), const_cast<VARIANT*>(v));
    return copy.ToObject();
}

}  // namespace vexo::office
