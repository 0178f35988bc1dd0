// Vexo.dll's module plumbing: the entry point, the table of creatable classes with their class
// factory, and the exports COM and regsvr32 call.
#include <windows.h>

#include <olectl.h>

#include <new>

#include "boundary.h"
#include "com_object.h"
#include "com_ptr.h"
#include "module.h"
#include "registration.h"
#include "type_library.h"
#include "vexo_class.h"

namespace vexo::com {
namespace {

struct ClassEntry {
    const CLSID* clsid;
    HRESULT (*create)(REFIID iid, void** object);
};

const ClassEntry kClasses[] = {
    {&CLSID_VexoClass, &TVexoClass::Create},
};

class ClassFactory final : public win32::ComObject<IClassFactory> {
public:
    explicit ClassFactory(const ClassEntry& entry) : entry_(entry) { ModuleAddRef(); }

    // Every request makes a new object; no aggregation.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return win32::GuardComMethod(kVexoClassErrors, [&] { return entry_.create(iid, object); });
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        lock ? ModuleAddRef() : ModuleRelease();
        return S_OK;
    }

private:
    ~ClassFactory() override { ModuleRelease(); }
    bool Answers(REFIID iid) const override { return IsEqualIID(iid, IID_IClassFactory); }

    const ClassEntry& entry_;
};

}  // namespace
}  // namespace vexo::com

using namespace vexo::com;

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const ClassEntry& entry : kClasses) {
        if (!IsEqualCLSID(clsid, *entry.clsid)) continue;
        auto factory =
            vexo::win32::ComPtr<IClassFactory>::Attach(new (std::nothrow) ClassFactory(entry));
        if (!factory) return E_OUTOFMEMORY;
        return factory->QueryInterface(iid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
    if (ModuleInUse()) return S_FALSE;
    ReleaseTypeInfoCache();
    return S_OK;
}

STDAPI DllRegisterServer() {
    return RegisterServer(Scope::Machine);
}

STDAPI DllUnregisterServer() {
    return UnregisterServer(Scope::Machine);
}

// regsvr32 /n /i:user Vexo.dll (and /u /n /i:user) registers for the current user only;
// without a command line for all users.
extern "C" HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR command_line) {
    Scope scope = Scope::Machine;
    if (command_line && *command_line) {
        if (lstrcmpiW(command_line, L"user") != 0) return E_INVALIDARG;
        scope = Scope::User;
    }
    return install ? RegisterServer(scope) : UnregisterServer(scope);
}
