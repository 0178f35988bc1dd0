// Word as Office finds an installed add-in: the add-in key of the user, else of the machine;
// the ProgID, class and in-process server from the user's classes, else the machine's (the
// merged view of Windows, which Wine's COM lacks for the user's part). Loads that DLL, connects
// it to the fake Word 2003 host and clicks "Einfügen..." once.
// Prints "module=<path of the loaded Vexo.dll>" and "document=<text>"; exit 1 on failure.
#include <windows.h>

#include <cstdio>
#include <string>

#include "fake_office.h"
#include "wide_text.h"

namespace {

const wchar_t kProgId[] = L"Vexo.VexoClass";

// The default value (or `name`) of a key of the user, else of the machine, in this program's
// own registry view.
std::wstring Read(const std::wstring& key, const wchar_t* name = nullptr) {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        wchar_t text[1024];
        DWORD size = sizeof(text);
        if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) ==
            ERROR_SUCCESS)
            return text;
    }
    return L"";
}

DWORD ReadNumber(const std::wstring& key, const wchar_t* name) {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        DWORD value = 0, size = sizeof(value);
        if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
            ERROR_SUCCESS)
            return value;
    }
    return 0;
}

int Fail(const char* what) {
    std::printf("failed=%s\n", what);
    return 1;
}

}  // namespace

int main() {
    using vexo::win32::Narrow;
    vexo::fake::ComApartment apartment;
    const std::wstring addin =
        std::wstring(L"Software\\Microsoft\\Office\\Word\\AddIns\\") + kProgId;
    if (ReadNumber(addin, L"LoadBehavior") != 3) return Fail("no add-in key with LoadBehavior 3");

    const std::wstring classes = L"Software\\Classes\\";
    std::wstring clsid_text = Read(classes + kProgId + L"\\CLSID");
    std::wstring path = Read(classes + L"CLSID\\" + clsid_text + L"\\InprocServer32");
    CLSID clsid;
    if (path.empty() || FAILED(CLSIDFromString(clsid_text.c_str(), &clsid)))
        return Fail("no registered class");

    HMODULE dll = LoadLibraryW(path.c_str());
    if (!dll) return Fail("the registered DLL does not load");
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    IUnknown* object = nullptr;
    if (!get || FAILED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return Fail("no class factory");
    HRESULT hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
    factory->Release();
    if (FAILED(hr)) return Fail("no object");

    wchar_t loaded[MAX_PATH] = {};
    GetModuleFileNameW(dll, loaded, MAX_PATH);
    std::printf("module=%s\n", Narrow(loaded).c_str());

    int status = 0;
    {
        vexo::fake::FakeOffice word(vexo::fake::FakeOffice::Kind::Word, "11.0");
        word.Open("Rechnung");
        word.active().text = "Nr. ";
        if (FAILED(word.ConnectAddin(object))) {
            status = Fail("OnConnection");
        } else {
            word.Click(L"Ostrak Vexo", 1);
            std::printf("document=%s\n", word.active().text.c_str());
            word.DisconnectAddin();
        }
    }
    object->Release();
    std::fflush(stdout);
    return status;
}
