// The built Vexo.dll as clients see it: exports, type library, version resource, unloading,
// and creation by ProgID after registration. The DLL lies beside this program; the one
// without version resource in noversion/.
//
// What a client reads from the file alone (exports, type library, version resource) is also
// checked for the other bitness's build, whose DLL this program cannot load: some machines run
// no 32-bit programs at all, and there the 64-bit tests are all that look at the 32-bit DLL.
#include <windows.h>

#include <gtest/gtest.h>

#include <oleauto.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "pe_exports.h"
#include "support/process.h"
#include "vexo_tlb.h"
#include "wide_text.h"

namespace vexo::com {
namespace {

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using NoArgumentFn = HRESULT(STDAPICALLTYPE*)();

std::wstring DllPath(const std::string& folder = "") {
    std::string program = testing::SiblingProgram("x");
    std::string dir = program.substr(0, program.find_last_of("\\/") + 1);
    return win32::Wide(dir + folder + "Vexo.dll");
}

// The exports regsvr32, COM and Office call, by plain name, in the export directory's
// (sorted) order.
const std::vector<std::string> kExports = {"DllCanUnloadNow", "DllGetClassObject", "DllInstall",
                                           "DllRegisterServer", "DllUnregisterServer"};

// What each bitness's build must say about itself.
struct Bitness {
    int bits;
    WORD machine;
    SYSKIND syskind;
};
const Bitness kBitnesses[] = {
    {32, IMAGE_FILE_MACHINE_I386, SYS_WIN32},
    {64, IMAGE_FILE_MACHINE_AMD64, SYS_WIN64},
};
constexpr int kOwnBits = sizeof(void*) * 8;

// This build's DLL, or the other build's (VEXO_OTHER_BIN: its folder, relative to this one).
std::wstring DllPathFor(int bits) {
    std::wstring path = DllPath(bits == kOwnBits ? "" : VEXO_OTHER_BIN "/");
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

class VexoDll {
public:
    explicit VexoDll(const std::wstring& path) : module_(LoadLibraryW(path.c_str())) {}
    ~VexoDll() {
        if (module_) FreeLibrary(module_);
    }
    VexoDll(const VexoDll&) = delete;
    VexoDll& operator=(const VexoDll&) = delete;

    bool loaded() const { return module_ != nullptr; }
    FARPROC Export(const char* name) const { return GetProcAddress(module_, name); }
    template <class Fn>
    Fn Entry(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(Export(name)));
    }
    HRESULT GetClassObject(REFIID iid, void** object) const {
        return Entry<GetClassObjectFn>("DllGetClassObject")(CLSID_VexoClass, iid, object);
    }
    HRESULT CanUnloadNow() const { return Entry<NoArgumentFn>("DllCanUnloadNow")(); }
    HRESULT Call(const char* name) const { return Entry<NoArgumentFn>(name)(); }

private:
    HMODULE module_;
};

std::wstring Text(const VARIANT& v) {
    return v.vt == VT_BSTR ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"?";
}

class VexoDllTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        ASSERT_TRUE(dll.loaded());
    }
    void TearDown() override { CoUninitialize(); }

    IVexoClass* Create() {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(S_OK, dll.GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        IVexoClass* vexo = nullptr;
        if (factory) {
            EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IVexoClass,
                                                    reinterpret_cast<void**>(&vexo)));
            factory->Release();
        }
        return vexo;
    }

    VexoDll dll{DllPath()};
};

TEST_F(VexoDllTest, ExportsTheServerEntriesByPlainNames) {
    for (const std::string& name : kExports) EXPECT_NE(nullptr, dll.Export(name.c_str())) << name;
}

TEST_F(VexoDllTest, UnloadsOnlyWhenNoObjectOrLockIsLeft) {
    EXPECT_EQ(S_OK, dll.CanUnloadNow());
    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, dll.GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    IUnknown* object = nullptr;
    ASSERT_EQ(S_OK,
              factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)));
    factory->LockServer(TRUE);
    EXPECT_EQ(S_FALSE, dll.CanUnloadNow());
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(S_FALSE, dll.CanUnloadNow());  // the object
    object->Release();
    EXPECT_EQ(S_OK, dll.CanUnloadNow());
    ASSERT_EQ(S_OK, dll.GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    factory->LockServer(TRUE);
    factory->Release();
    EXPECT_EQ(S_FALSE, dll.CanUnloadNow());  // the lock alone
    ASSERT_EQ(S_OK, dll.GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(S_OK, dll.CanUnloadNow());
}

TEST_F(VexoDllTest, TheFactoryRefusesAggregationAndOtherClasses) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(S_OK, dll.GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    void* object = &object;
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown, &object));
    EXPECT_EQ(nullptr, object);
    factory->Release();
    auto get = dll.Entry<GetClassObjectFn>("DllGetClassObject");
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, get(IID_IVexoClass, IID_IClassFactory, &object));
}

// The checks a client can make on the file alone, for this build's DLL and the other one's.
class DllFileTest : public ::testing::TestWithParam<Bitness> {
protected:
    void SetUp() override {
        if (GetParam().bits != kOwnBits &&
            GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "no " << GetParam().bits << "-bit Vexo.dll at " << win32::Narrow(path)
                         << ": build it beside this build to check it here";
    }

    const std::wstring path = DllPathFor(GetParam().bits);
};

INSTANTIATE_TEST_SUITE_P(BothBitnesses, DllFileTest, ::testing::ValuesIn(kBitnesses),
                         [](const ::testing::TestParamInfo<Bitness>& built) {
                             return "Win" + std::to_string(built.param.bits);
                         });

TEST_P(DllFileTest, TheExportDirectoryNamesVexoDllAndThePlainEntries) {
    testing::PeExports exports = testing::ReadPeExports(path);
    EXPECT_EQ(GetParam().machine, exports.machine);
    EXPECT_EQ("Vexo.dll", exports.library_name);
    EXPECT_EQ(kExports, exports.names);  // nothing else, nothing decorated (DllInstall@8)
}

// Type `index` of the library: the dual dispinterface `iid`, whose vtable view, an
// OLE-automation interface of `functions` members, is handed back in `vtable` (the caller
// releases it).
void ExpectDualInterface(ITypeLib* library, UINT index, const IID& iid, WORD functions,
                         ITypeInfo** vtable) {
    ITypeInfo* info = nullptr;
    ASSERT_EQ(S_OK, library->GetTypeInfo(index, &info));
    TYPEATTR* type = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&type));
    EXPECT_TRUE(IsEqualGUID(iid, type->guid));
    EXPECT_EQ(TKIND_DISPATCH, type->typekind);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(type);
    HREFTYPE vtable_ref = 0;
    HRESULT got = info->GetRefTypeOfImplType(-1, &vtable_ref);
    if (got == S_OK) got = info->GetRefTypeInfo(vtable_ref, vtable);
    info->Release();
    ASSERT_EQ(S_OK, got);
    ASSERT_EQ(S_OK, (*vtable)->GetTypeAttr(&type));
    EXPECT_EQ(TKIND_INTERFACE, type->typekind);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_EQ(functions, type->cFuncs);
    (*vtable)->ReleaseTypeAttr(type);
}

// The name the type library gives member `id`; "?" for none.
std::wstring MemberName(ITypeInfo* vtable, MEMBERID id) {
    BSTR name = nullptr;
    UINT got = 0;
    if (vtable->GetNames(id, &name, 1, &got) != S_OK || got != 1) return L"?";
    std::wstring text(name);
    SysFreeString(name);
    return text;
}

TEST_P(DllFileTest, TheTypeLibraryDescribesIVexoClassAndVexoClass) {
    ITypeLib* library = nullptr;
    ASSERT_EQ(S_OK, LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library));
    TLIBATTR* lib = nullptr;
    ASSERT_EQ(S_OK, library->GetLibAttr(&lib));
    EXPECT_TRUE(IsEqualGUID(LIBID_Vexo, lib->guid));
    EXPECT_EQ(1, lib->wMajorVerNum);
    EXPECT_EQ(0, lib->wMinorVerNum);
    EXPECT_EQ(GetParam().syskind, lib->syskind);
    library->ReleaseTLibAttr(lib);
    BSTR name = nullptr, help = nullptr;
    library->GetDocumentation(-1, &name, &help, nullptr, nullptr);
    EXPECT_EQ(L"Vexo", std::wstring(name));
    EXPECT_EQ(L"Vexo Library", std::wstring(help));
    SysFreeString(name);
    SysFreeString(help);
    ASSERT_EQ(3u, library->GetTypeInfoCount());  // the third: IVexoLedger, tested below

    // Type 0: the dual interface; its dispatch view has the three property gets.
    ITypeInfo* vtable = nullptr;
    ASSERT_NO_FATAL_FAILURE(ExpectDualInterface(library, 0, IID_IVexoClass, 3, &vtable));

    // Its base is stdole's IDispatch.
    HREFTYPE base_ref = 0;
    ITypeInfo* base = nullptr;
    ITypeLib* stdole = nullptr;
    UINT index = 0;
    ASSERT_EQ(S_OK, vtable->GetRefTypeOfImplType(0, &base_ref));
    ASSERT_EQ(S_OK, vtable->GetRefTypeInfo(base_ref, &base));
    ASSERT_EQ(S_OK, base->GetContainingTypeLib(&stdole, &index));
    ASSERT_EQ(S_OK, stdole->GetLibAttr(&lib));
    const GUID stdole_libid = {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    EXPECT_TRUE(IsEqualGUID(stdole_libid, lib->guid));
    stdole->ReleaseTLibAttr(lib);
    stdole->Release();
    base->Release();

    const wchar_t* names[] = {L"ReadCounter", L"SetCounter", L"GetVersion"};
    const wchar_t* help_strings[] = {
        L"Liest die kommende Rechnungsnummer, ohne sie zu vergeben",
        L"Vergibt die kommende Rechnungsnummer und liefert die darauf folgende",
        L"Die Dateiversion von Vexo.dll, z. B. 2.2.0.0",
    };
    const short slot = sizeof(void*);
    for (UINT i = 0; i < 3; ++i) {
        FUNCDESC* func = nullptr;
        ASSERT_EQ(S_OK, vtable->GetFuncDesc(i, &func));
        EXPECT_EQ(static_cast<MEMBERID>(201 + i), func->memid);
        EXPECT_EQ(INVOKE_PROPERTYGET, func->invkind);
        EXPECT_EQ(CC_STDCALL, func->callconv);
        // 28/32/36 or 56/64/72; a reader of the other bitness lays them out in its own slots.
        if (GetParam().bits == kOwnBits) {
            EXPECT_EQ((7 + static_cast<short>(i)) * slot, func->oVft);
        }
        EXPECT_EQ(VT_HRESULT, func->elemdescFunc.tdesc.vt);
        ASSERT_EQ(1, func->cParams);
        EXPECT_EQ(VT_PTR, func->lprgelemdescParam[0].tdesc.vt);
        EXPECT_EQ(VT_VARIANT, func->lprgelemdescParam[0].tdesc.lptdesc->vt);
        EXPECT_EQ(PARAMFLAG_FOUT | PARAMFLAG_FRETVAL,
                  func->lprgelemdescParam[0].paramdesc.wParamFlags &
                      (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL));
        BSTR member = nullptr, doc = nullptr;
        vtable->GetDocumentation(func->memid, &member, &doc, nullptr, nullptr);
        EXPECT_EQ(names[i], std::wstring(member));
        EXPECT_EQ(help_strings[i], std::wstring(doc ? doc : L""));
        SysFreeString(member);
        SysFreeString(doc);
        vtable->ReleaseFuncDesc(func);
    }
    vtable->Release();

    // Type 1: the coclass with IVexoClass as default.
    ITypeInfo* info = nullptr;
    ASSERT_EQ(S_OK, library->GetTypeInfo(1, &info));
    TYPEATTR* type = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&type));
    EXPECT_TRUE(IsEqualGUID(CLSID_VexoClass, type->guid));
    EXPECT_EQ(TKIND_COCLASS, type->typekind);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FCANCREATE);
    info->ReleaseTypeAttr(type);
    INT flags = 0;
    info->GetImplTypeFlags(0, &flags);
    EXPECT_TRUE(flags & IMPLTYPEFLAG_FDEFAULT);
    info->Release();
    library->Release();
}

// IVexoLedger: a second dual interface after the class, which lists it beside its default;
// its vtable continues IDispatch's, as IVexoClass's does.
TEST_P(DllFileTest, TheTypeLibraryDescribesIVexoLedgerBesideIVexoClass) {
    ITypeLib* library = nullptr;
    ASSERT_EQ(S_OK, LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library));
    ITypeInfo* vtable = nullptr;
    ASSERT_NO_FATAL_FAILURE(ExpectDualInterface(library, 2, IID_IVexoLedger, 8, &vtable));

    FUNCDESC* func = nullptr;
    ASSERT_EQ(S_OK, vtable->GetFuncDesc(0, &func));
    EXPECT_EQ(101, func->memid);
    EXPECT_EQ(INVOKE_FUNC, func->invkind);
    EXPECT_EQ(CC_STDCALL, func->callconv);
    if (GetParam().bits == kOwnBits) {
        EXPECT_EQ(7 * static_cast<short>(sizeof(void*)), func->oVft);
    }
    EXPECT_EQ(VT_HRESULT, func->elemdescFunc.tdesc.vt);
    ASSERT_EQ(2, func->cParams);
    EXPECT_EQ(0, func->cParamsOpt);
    BSTR names[3] = {};
    UINT named = 0;
    ASSERT_EQ(S_OK, vtable->GetNames(101, names, 3, &named));
    ASSERT_EQ(3u, named);
    const wchar_t* expected_names[] = {L"VoidNumber", L"Number", L"Reason"};
    for (UINT i = 0; i < 3; ++i) {
        EXPECT_EQ(expected_names[i], std::wstring(names[i]));
        SysFreeString(names[i]);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(VT_BSTR, func->lprgelemdescParam[i].tdesc.vt) << i;
        EXPECT_TRUE(func->lprgelemdescParam[i].paramdesc.wParamFlags & PARAMFLAG_FIN) << i;
    }
    vtable->ReleaseFuncDesc(func);

    // The range members after it: an optional VARIANT range, or none for the names.
    struct RangeMember {
        DISPID id;
        INVOKEKIND kind;
        const wchar_t* name;
        short params;
    } range_members[] = {
        {102, INVOKE_FUNC, L"DrawNumber", 2},
        {103, INVOKE_FUNC, L"ReadNextNumber", 2},
        {104, INVOKE_PROPERTYGET, L"Ranges", 1},
    };
    for (int i = 0; i < 3; ++i) {
        const RangeMember& m = range_members[i];
        ASSERT_EQ(S_OK, vtable->GetFuncDesc(i + 1, &func));
        EXPECT_EQ(m.id, func->memid);
        EXPECT_EQ(m.kind, func->invkind) << m.id;
        if (GetParam().bits == kOwnBits) {
            EXPECT_EQ((8 + i) * static_cast<short>(sizeof(void*)), func->oVft) << m.id;
        }
        ASSERT_EQ(m.params, func->cParams) << m.id;
        if (m.params == 2) {
            EXPECT_EQ(VT_VARIANT, func->lprgelemdescParam[0].tdesc.vt) << m.id;
            EXPECT_TRUE(func->lprgelemdescParam[0].paramdesc.wParamFlags & PARAMFLAG_FOPT) << m.id;
        }
        USHORT last = func->lprgelemdescParam[m.params - 1].paramdesc.wParamFlags;
        EXPECT_TRUE(last & PARAMFLAG_FRETVAL) << m.id;
        vtable->ReleaseFuncDesc(func);
        EXPECT_EQ(m.name, MemberName(vtable, m.id));
    }
    // The e-invoice members last: the JSON's text (or the received file's path), then optional
    // VARIANTs, the result.
    const RangeMember einvoice_members[] = {
        {105, INVOKE_FUNC, L"WriteEInvoice", 4},
        {106, INVOKE_FUNC, L"CheckEInvoice", 2},
        {108, INVOKE_FUNC, L"ReceiveEInvoice", 3},
    };
    // Their places in the vtable: the credit note (107) stands between the first two and the
    // receiving.
    const int einvoice_places[] = {4, 5, 7};
    for (int k = 0; k < static_cast<int>(std::size(einvoice_members)); ++k) {
        const RangeMember& m = einvoice_members[k];
        const int i = einvoice_places[k] - 4;
        ASSERT_EQ(S_OK, vtable->GetFuncDesc(i + 4, &func));
        EXPECT_EQ(m.id, func->memid);
        if (GetParam().bits == kOwnBits) {
            EXPECT_EQ((11 + i) * static_cast<short>(sizeof(void*)), func->oVft) << m.id;
        }
        ASSERT_EQ(m.params, func->cParams) << m.id;
        EXPECT_EQ(VT_BSTR, func->lprgelemdescParam[0].tdesc.vt) << m.id;
        for (short p = 1; p + 1 < m.params; ++p)
            EXPECT_TRUE(func->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FOPT) << m.id;
        EXPECT_TRUE(func->lprgelemdescParam[m.params - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)
            << m.id;
        vtable->ReleaseFuncDesc(func);
        EXPECT_EQ(m.name, MemberName(vtable, m.id));
    }

    // The credit note after them: number, range and reason as text, the folder optional.
    ASSERT_EQ(S_OK, vtable->GetFuncDesc(6, &func));
    EXPECT_EQ(107, func->memid);
    EXPECT_EQ(INVOKE_FUNC, func->invkind);
    if (GetParam().bits == kOwnBits) {
        EXPECT_EQ(13 * static_cast<short>(sizeof(void*)), func->oVft);
    }
    ASSERT_EQ(5, func->cParams);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(VT_BSTR, func->lprgelemdescParam[p].tdesc.vt) << p;
        EXPECT_FALSE(func->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FOPT) << p;
    }
    EXPECT_EQ(VT_VARIANT, func->lprgelemdescParam[3].tdesc.vt);
    EXPECT_TRUE(func->lprgelemdescParam[3].paramdesc.wParamFlags & PARAMFLAG_FOPT);
    EXPECT_TRUE(func->lprgelemdescParam[4].paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
    vtable->ReleaseFuncDesc(func);
    BSTR cancel_names[5] = {};
    UINT cancel_named = 0;
    ASSERT_EQ(S_OK, vtable->GetNames(107, cancel_names, 5, &cancel_named));
    ASSERT_EQ(5u, cancel_named);
    const wchar_t* expected_cancel_names[] = {L"CancelEInvoice", L"Number", L"Range", L"Reason",
                                              L"Folder"};
    for (UINT i = 0; i < 5; ++i) {
        EXPECT_EQ(expected_cancel_names[i], std::wstring(cancel_names[i]));
        SysFreeString(cancel_names[i]);
    }
    vtable->Release();

    // The class: IVexoClass stays the default, IVexoLedger is its second interface.
    ITypeInfo* info = nullptr;
    ASSERT_EQ(S_OK, library->GetTypeInfo(1, &info));
    TYPEATTR* type = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&type));
    ASSERT_EQ(2, type->cImplTypes);
    info->ReleaseTypeAttr(type);
    const IID* implemented[] = {&IID_IVexoClass, &IID_IVexoLedger};
    for (UINT i = 0; i < 2; ++i) {
        HREFTYPE ref = 0;
        ITypeInfo* each = nullptr;
        ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(i, &ref));
        ASSERT_EQ(S_OK, info->GetRefTypeInfo(ref, &each));
        ASSERT_EQ(S_OK, each->GetTypeAttr(&type));
        EXPECT_TRUE(IsEqualGUID(*implemented[i], type->guid)) << i;
        each->ReleaseTypeAttr(type);
        each->Release();
        INT flags = 0;
        info->GetImplTypeFlags(i, &flags);
        EXPECT_EQ(i == 0, (flags & IMPLTYPEFLAG_FDEFAULT) != 0) << i;
    }
    info->Release();
    library->Release();
}

TEST_P(DllFileTest, TheVersionResourceIsGermanWithTheProductStrings) {
    DWORD ignored = 0;
    std::string data(GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(MAKELONG(2, 2), fixed->dwFileVersionMS);
    EXPECT_EQ(0u, fixed->dwFileVersionLS);
    EXPECT_EQ(MAKELONG(2, 2), fixed->dwProductVersionMS);
    EXPECT_EQ(0u, fixed->dwProductVersionLS);
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &size));
    ASSERT_EQ(4u, size);
    EXPECT_EQ(0x0407, translation[0]);
    EXPECT_EQ(1252, translation[1]);
    struct Field {
        const wchar_t* name;
        const wchar_t* value;
    } fields[] = {
        {L"FileVersion", L"2.2.0.0"},
        {L"ProductVersion", L"2.2"},
        {L"FileDescription", L"Fortlaufende Rechnungsnummern f\u00fcr Word und Excel"},
        {L"ProductName", L"Vexo Freeware 2007"},
        {L"InternalName", L"Vexo Freeware"},
        {L"OriginalFilename", L"vexo.dll"},
        {L"CompanyName", L"Ostrak"},
    };
    for (const Field& f : fields) {
        wchar_t* text = nullptr;
        std::wstring key = std::wstring(L"\\StringFileInfo\\040704E4\\") + f.name;
        ASSERT_TRUE(
            VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&text), &size))
            << win32::Narrow(f.name);
        EXPECT_EQ(std::wstring(f.value), text) << win32::Narrow(f.name);
    }
}

// GetVersion reads the DLL's own file, not the program's (which has no version resource).
TEST_F(VexoDllTest, GetVersionReportsTheDllsOwnVersion) {
    struct Case {
        std::string folder;
        const wchar_t* version;
    } cases[] = {{"", L"2.2.0.0"}, {"noversion\\", L"0.0.0.0"}};
    for (const Case& c : cases) {
        VexoDll variant(DllPath(c.folder));
        ASSERT_TRUE(variant.loaded()) << c.folder;
        IClassFactory* factory = nullptr;
        ASSERT_EQ(S_OK,
                  variant.GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        IVexoClass* vexo = nullptr;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IVexoClass,
                                                reinterpret_cast<void**>(&vexo)));
        factory->Release();
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(S_OK, vexo->get_GetVersion(&v));
        EXPECT_EQ(c.version, Text(v));
        VariantClear(&v);
        vexo->Release();
    }
}

// A client that knows only the ProgID, after DllRegisterServer: vtable and IDispatch agree.
TEST_F(VexoDllTest, AfterRegistrationClientsCreateItByProgId) {
    ASSERT_EQ(S_OK, dll.Call("DllRegisterServer"));
    CLSID clsid{};
    ASSERT_EQ(S_OK, CLSIDFromProgID(L"Vexo.VexoClass", &clsid));
    EXPECT_TRUE(IsEqualCLSID(CLSID_VexoClass, clsid));
    IVexoClass* vexo = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IVexoClass,
                                     reinterpret_cast<void**>(&vexo)));
    VARIANT by_vtable, by_name, version;
    VariantInit(&by_vtable);
    VariantInit(&by_name);
    VariantInit(&version);
    EXPECT_EQ(S_OK, vexo->get_ReadCounter(&by_vtable));
    EXPECT_EQ(S_OK, vexo->get_GetVersion(&version));
    EXPECT_EQ(L"2.2.0.0", Text(version));

    IDispatch* dispatch = nullptr;
    ASSERT_EQ(S_OK, vexo->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"readCounter")};
    DISPID id = 0;
    ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    EXPECT_EQ(201, id);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &by_name,
                                     nullptr, nullptr));
    EXPECT_EQ(Text(by_vtable), Text(by_name));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, dispatch->Invoke(200, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                                      &by_name, nullptr, nullptr));
    VARIANT arg;
    VariantInit(&arg);
    DISPPARAMS one = {&arg, nullptr, 1, 0};
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, dispatch->Invoke(203, IID_NULL, 0, DISPATCH_PROPERTYGET, &one,
                                                     &by_name, nullptr, nullptr));
    dispatch->Release();
    vexo->Release();
    VariantClear(&by_vtable);
    VariantClear(&by_name);
    VariantClear(&version);

    EXPECT_EQ(S_OK, dll.Call("DllUnregisterServer"));
    EXPECT_NE(S_OK, CLSIDFromProgID(L"Vexo.VexoClass", &clsid));
}

}  // namespace
}  // namespace vexo::com
