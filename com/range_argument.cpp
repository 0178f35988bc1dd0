#include "range_argument.h"

#include <oleauto.h>

#include "com_ptr.h"
#include "error.h"
#include "ranges.h"
#include "wide_text.h"

namespace vexo::com {

std::string RangeOfArgument(const VARIANT& range) {
    const VARIANT* v = &range;
    // VBScript hands its variables over by reference.
    while (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    if (V_VT(v) == VT_ERROR && V_ERROR(v) == DISP_E_PARAMNOTFOUND) return kStandardRange;
    win32::Variant text;
    if (((V_VT(v) & VT_BYREF) && !V_BYREF(v)) ||
        FAILED(VariantChangeType(text.Get(), const_cast<VARIANT*>(v), 0, VT_BSTR)) ||
        V_VT(v) == VT_EMPTY || V_VT(v) == VT_NULL)
        throw Error("Der Nummernbereich muss als Text angegeben werden, z. B. \"Standard\".");
    std::string name = win32::BstrUtf8(V_BSTR(text.Get()));
    if (name.empty()) throw Error("Geben Sie den Namen eines Nummernbereichs an.");
    return name;
}

std::string FolderOfArgument(const VARIANT& folder) {
    const VARIANT* v = &folder;
    while (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    if (V_VT(v) == VT_ERROR && V_ERROR(v) == DISP_E_PARAMNOTFOUND) {
        wchar_t here[MAX_PATH];
        DWORD n = GetCurrentDirectoryW(MAX_PATH, here);
        if (n == 0 || n >= MAX_PATH)
            throw Error("Der aktuelle Ordner kann nicht ermittelt werden.");
        return win32::Narrow(std::wstring(here, n));
    }
    win32::Variant text;
    if (((V_VT(v) & VT_BYREF) && !V_BYREF(v)) ||
        FAILED(VariantChangeType(text.Get(), const_cast<VARIANT*>(v), 0, VT_BSTR)) ||
        V_VT(v) == VT_EMPTY || V_VT(v) == VT_NULL)
        throw Error("Der Ordner muss als Text angegeben werden, z. B. \"C:\\Rechnungen\".");
    std::string name = win32::BstrUtf8(V_BSTR(text.Get()));
    if (name.empty())
        throw Error("Geben Sie den Ordner an, in den die E-Rechnung geschrieben wird.");
    return name;
}

bool FlagOfArgument(const VARIANT& flag, bool absent, const char* what) {
    const VARIANT* v = &flag;
    while (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    if (V_VT(v) == VT_ERROR && V_ERROR(v) == DISP_E_PARAMNOTFOUND) return absent;
    win32::Variant value;
    if (((V_VT(v) & VT_BYREF) && !V_BYREF(v)) || V_VT(v) == VT_EMPTY || V_VT(v) == VT_NULL ||
        V_VT(v) == VT_BSTR || (V_VT(v) == (VT_BYREF | VT_BSTR)) ||
        FAILED(VariantChangeType(value.Get(), const_cast<VARIANT*>(v), 0, VT_BOOL)))
        throw Error(std::string(what) + " muss True oder False sein.");
    return V_BOOL(value.Get()) != VARIANT_FALSE;
}

HRESULT NamesAsArray(const std::vector<std::string>& names, VARIANT* value) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(names.size()));
    if (!array) return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    for (LONG i = 0; i < static_cast<LONG>(names.size()) && SUCCEEDED(hr); ++i) {
        win32::Variant item = win32::Variant::Text(names[i]);
        hr = SafeArrayPutElement(array, &i, item.Get());  // copies
    }
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
    }
    V_VT(value) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(value) = array;
    return S_OK;
}

}  // namespace vexo::com
