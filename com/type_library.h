#pragma once

#include <oaidl.h>

namespace vexo::com {

// The type library embedded in this DLL (resource "TYPELIB" 1), loaded without registering.
HRESULT LoadOwnTypeLibrary(ITypeLib** library);

// The dual interfaces that VexoClass serves through IDispatch, in the order its names are
// looked up: IVexoClass first, as ever, then IVexoLedger.
enum ServedInterface : int { kServesVexoClass, kServesVexoLedger, kServedInterfaceCount };

// The type information of one served interface. Loaded once per process; the caller gets its
// own reference.
HRESULT GetServedTypeInfo(ServedInterface which, ITypeInfo** info);
HRESULT GetVexoClassTypeInfo(ITypeInfo** info);  // of IVexoClass

// Drops the cached type information; for the moment the DLL is about to be unloaded.
void ReleaseTypeInfoCache();

}  // namespace vexo::com
