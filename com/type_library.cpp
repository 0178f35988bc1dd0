#include "type_library.h"

#include <oleauto.h>

#include "com_ptr.h"
#include "module_path.h"
#include "vexo_tlb.h"

namespace vexo::com {
namespace {

const IID* const kServedInterfaces[kServedInterfaceCount] = {&IID_IVexoClass, &IID_IVexoLedger};
ITypeInfo* cached_info[kServedInterfaceCount] = {};

}  // namespace

HRESULT LoadOwnTypeLibrary(ITypeLib** library) {
    std::wstring path = win32::ThisModulePath();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    return LoadTypeLibEx(path.c_str(), REGKIND_NONE, library);
}

HRESULT GetServedTypeInfo(ServedInterface which, ITypeInfo** info) {
    *info = nullptr;
    void** slot = reinterpret_cast<void**>(&cached_info[which]);
    ITypeInfo* loaded =
        static_cast<ITypeInfo*>(InterlockedCompareExchangePointer(slot, nullptr, nullptr));
    if (!loaded) {
        win32::ComPtr<ITypeLib> library;
        HRESULT hr = LoadOwnTypeLibrary(library.Put());
        if (FAILED(hr)) return hr;
        hr = library->GetTypeInfoOfGuid(*kServedInterfaces[which], &loaded);
        if (FAILED(hr)) return hr;
        // Two threads may race here; the loser drops its copy.
        void* earlier = InterlockedCompareExchangePointer(slot, loaded, nullptr);
        if (earlier) {
            win32::ComPtr<ITypeInfo>::Attach(loaded);  // dropped
            loaded = static_cast<ITypeInfo*>(earlier);
        }
    }
    loaded->AddRef();
    *info = loaded;
    return S_OK;
}

HRESULT GetVexoClassTypeInfo(ITypeInfo** info) {
    return GetServedTypeInfo(kServesVexoClass, info);
}

void ReleaseTypeInfoCache() {
    for (ITypeInfo*& each : cached_info) {
        void* info = InterlockedExchangePointer(reinterpret_cast<void**>(&each), nullptr);
        win32::ComPtr<ITypeInfo>::Attach(static_cast<ITypeInfo*>(info));  // dropped
    }
}

}  // namespace vexo::com
