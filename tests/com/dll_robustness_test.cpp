// Vexo.dll as a client reaches it after registration, the way scripts and Office do: by ProgID
// and CoCreateInstance. Many clients one after another must leave no handle and no memory
// behind; and IDispatch::Invoke given what a careless client passes (wrong types, wrong counts,
// null pointers, wrong flags, unknown DISPIDs) must be refused with a proper HRESULT, without a
// crash and without drawing a number.
//
// The DLL runs on the real platform: its data folder is the prefix user's
// %APPDATA%\Ostrak\Vexo, whose two files each test saves first and puts back at the end.
#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <oleauto.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "com_types.h"
#include "files.h"
#include "issue_log.h"
#include "registered_vexo_dll.h"
#include "settings.h"
#include "support/process.h"
#include "vexo_tlb.h"
#include "wide_text.h"

namespace vexo::com {
namespace {

using office::BstrUtf8;
using office::ComPtr;
using office::Variant;

constexpr char kSettings[] =
    "[Optionen]\r\nTextBefore=\"RE-\"\r\nPadding=3\r\n[Zaehler]\r\nCounter=17\r\n";
constexpr char kNextNumber[] = "RE-0017";
constexpr DISPID kReadCounter = 201, kSetCounter = 202, kGetVersion = 203;
constexpr DISPID kVoidNumber = 101, kDrawNumber = 102, kReadNextNumber = 103,
                 kRanges = 104;  // IVexoLedger's
// The ribbon callbacks the add-in object answers beyond the type library.
constexpr DISPID kOnRibbonLoad = 1001, kLoadRibbonImage = 1002, kGetRibbonEnabled = 1003,
                 kOnRibbonAction = 1004;

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

std::string Text(const Variant& v) {
    return v.Type() == VT_BSTR ? BstrUtf8(V_BSTR(v.Get()))
                               : "(vt " + std::to_string(v.Type()) + ")";
}

// Vexo.dll registered for the test's length, over the data files saved and put back.
class RegisteredVexo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        registration_.emplace();
        ASSERT_EQ("", registration_->failure());
    }
    void TearDown() override {
        registration_.reset();
        CoUninitialize();
    }

    ComPtr<IDispatch> CreateDispatch() {
        CLSID clsid{};
        EXPECT_EQ(S_OK, CLSIDFromProgID(L"Vexo.VexoClass", &clsid));
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                         reinterpret_cast<void**>(dispatch.Put())));
        return dispatch;
    }

    // Nothing drawn: the settings as written, no log.
    void ExpectNothingDrawn() {
        EXPECT_EQ(kSettings, files::ReadAll(SettingsPath()).value_or("(missing)"));
        EXPECT_FALSE(files::Exists(LogPath())) << "a number was logged";
    }

    testing::SavedDataFiles data_{kSettings};

private:
    std::optional<testing::VexoDllRegistration> registration_;
};

HRESULT GetProperty(IDispatch* dispatch, DISPID id, Variant& result) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                            DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, result.Put(), nullptr,
                            nullptr);
}

// One client's whole use: the CLSID of the ProgID, a new object, every interface it has and
// one it lacks, the next number and the version (through IDispatch or the vtable, by turns),
// and the release of all, after which the object must be gone.
::testing::AssertionResult UseOnce(bool through_dispatch) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(L"Vexo.VexoClass", &clsid);
    if (hr != S_OK) return ::testing::AssertionFailure() << "CLSIDFromProgID: " << Hex(hr);
    ComPtr<IUnknown> unknown;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(unknown.Put()));
    if (hr != S_OK) return ::testing::AssertionFailure() << "CoCreateInstance: " << Hex(hr);
    {
        auto dispatch = unknown.As<IDispatch>(IID_IDispatch);
        auto vexo = unknown.As<IVexoClass>(IID_IVexoClass);
        auto ledger = unknown.As<IVexoLedger>(IID_IVexoLedger);
        auto support = unknown.As<ISupportErrorInfo>(IID_ISupportErrorInfo);
        auto identity = support.As<IUnknown>(IID_IUnknown);
        auto ledger_identity = ledger.As<IUnknown>(IID_IUnknown);
        if (!dispatch || !vexo || !ledger || !support || identity.Get() != unknown.Get() ||
            ledger_identity.Get() != unknown.Get())
            return ::testing::AssertionFailure()
                   << "an interface is missing or has another identity";
        void* none = &none;
        hr = unknown->QueryInterface(IID_IPersist, &none);
        if (hr != E_NOINTERFACE || none)
            return ::testing::AssertionFailure() << "IPersist: " << Hex(hr) << ", not cleared";

        Variant number, version;
        HRESULT read = through_dispatch ? GetProperty(dispatch.Get(), kReadCounter, number)
                                        : vexo->get_ReadCounter(number.Put());
        HRESULT asked = through_dispatch ? vexo->get_GetVersion(version.Put())
                                         : GetProperty(dispatch.Get(), kGetVersion, version);
        if (read != S_OK || Text(number) != kNextNumber || asked != S_OK ||
            Text(version) != "2.2.0.0")
            return ::testing::AssertionFailure()
                   << "ReadCounter " << Hex(read) << " " << Text(number) << ", GetVersion "
                   << Hex(asked) << " " << Text(version);
    }
    ULONG left = unknown.Detach()->Release();
    if (left != 0) return ::testing::AssertionFailure() << left << " references left";
    return ::testing::AssertionSuccess();
}

// What the process holds: open handles, committed private bytes, and the bytes of live blocks
// in all heaps (which sees a leak of a few bytes per cycle that the page-granular private bytes
// hide).
struct Holdings {
    DWORD handles = 0;
    SIZE_T private_bytes = 0;
    SIZE_T heap_bytes = 0;
};

// Wine 8 answers GetProcessHandleCount with 0; there each possible handle value is asked for
// its flags instead.
DWORD OpenHandles() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

// Wine 8 reports a PrivateUsage of 0; there the committed private regions are added up.
SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters) &&
        counters.PrivateUsage > 0)
        return counters.PrivateUsage;
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    }
    return total;
}

SIZE_T HeapBytesInUse() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    SIZE_T total = 0;
    for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

Holdings Measure() {
    return {OpenHandles(), PrivateBytes(), HeapBytesInUse()};
}

TEST_F(RegisteredVexo, TenThousandClientsLeaveNoHandleAndNoMemoryBehind) {
    constexpr int kWarmUp = 500, kCycles = 10000;
    // Slack for what Wine and the runtime grow on their own (caches, a heap's bookkeeping);
    // a leak of one handle or eight bytes per cycle exceeds it many times over.
    constexpr DWORD kHandleSlack = 16;
    constexpr SIZE_T kHeapSlack = 64 * 1024, kPrivateSlack = 2 * 1024 * 1024;

    for (int i = 0; i < kWarmUp; ++i) ASSERT_TRUE(UseOnce(i % 2 == 0)) << "warm-up " << i;
    Holdings before = Measure();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCycles; ++i) ASSERT_TRUE(UseOnce(i % 2 == 0)) << "cycle " << i;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Holdings after = Measure();

    std::printf(
        "%d cycles in %.2f s (%.0f us each); handles %lu -> %lu; heap bytes %llu -> %llu;"
        " private bytes %llu -> %llu\n",
        kCycles, seconds, seconds * 1e6 / kCycles, before.handles, after.handles,
        static_cast<unsigned long long>(before.heap_bytes),
        static_cast<unsigned long long>(after.heap_bytes),
        static_cast<unsigned long long>(before.private_bytes),
        static_cast<unsigned long long>(after.private_bytes));
    EXPECT_LE(after.handles, before.handles + kHandleSlack);
    EXPECT_LE(after.heap_bytes, before.heap_bytes + kHeapSlack);
    EXPECT_LE(after.private_bytes, before.private_bytes + kPrivateSlack);
    ExpectNothingDrawn();
}

// How a call's DISPPARAMS are malformed.
enum class Args {
    None,                  // no arguments, as a property get is called
    NullParams,            // pDispParams null
    NullArgArray,          // cArgs 1, rgvarg null
    Text,                  // one BSTR
    Object,                // one VT_DISPATCH (the object itself)
    Missing,               // VT_ERROR DISP_E_PARAMNOTFOUND, the marker of a left-out argument
    ByRefNumber,           // VT_BYREF | VT_I4
    NamedPutValue,         // one argument named DISPID_PROPERTYPUT, as a property put passes it
    NamedUnknown,          // one argument named 7, a parameter the member lacks
    NamedWithoutArgument,  // cNamedArgs 1, cArgs 0
    NullNamedArray,        // cArgs 1, cNamedArgs 1, rgdispidNamedArgs null
    NullByRefObject,       // VT_BYREF | VT_DISPATCH pointing nowhere
    NullByRefText,         // VT_BYREF | VT_BSTR pointing nowhere
    NullByRefVariant,      // VT_BYREF | VT_VARIANT pointing nowhere
    VariantOfNullByRef,    // VT_BYREF | VT_VARIANT holding a VT_BYREF | VT_DISPATCH to nowhere
};

struct InvokeCase {
    const char* what;  // and what Windows' own type-library dispatch (DispInvoke) answers
    DISPID id;
    WORD flags;
    Args args;
    HRESULT expected;
};

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kCall = DISPATCH_METHOD | DISPATCH_PROPERTYGET;  // how VBScript reads "o.X"

const InvokeCase kInvokeCases[] = {
    // Surplus arguments of every kind: the members take none. Windows' ITypeInfo::Invoke would
    // run the member first and then fail on its result; here nothing runs.
    {"a text argument to SetCounter", kSetCounter, kCall, Args::Text, DISP_E_BADPARAMCOUNT},
    {"an object argument", kSetCounter, kCall, Args::Object, DISP_E_BADPARAMCOUNT},
    // Under Wine these were measured against another function's parameters, by index.
    {"a text argument to ReadCounter", kReadCounter, kCall, Args::Text, DISP_E_BADPARAMCOUNT},
    {"a text argument to GetVersion", kGetVersion, kGet, Args::Text, DISP_E_BADPARAMCOUNT},
    {"the left-out-argument marker", kSetCounter, kCall, Args::Missing, DISP_E_BADPARAMCOUNT},
    {"a by-reference number", kSetCounter, kCall, Args::ByRefNumber, DISP_E_BADPARAMCOUNT},
    {"a named argument the member lacks", kSetCounter, kCall, Args::NamedUnknown,
     DISP_E_BADPARAMCOUNT},
    // Writing a read-only property: Windows finds no put accessor.
    {"a property put on SetCounter", kSetCounter, DISPATCH_PROPERTYPUT, Args::NamedPutValue,
     DISP_E_MEMBERNOTFOUND},
    {"a property put on ReadCounter", kReadCounter, DISPATCH_PROPERTYPUT, Args::NamedPutValue,
     DISP_E_MEMBERNOTFOUND},
    {"a property put by reference", kSetCounter, DISPATCH_PROPERTYPUTREF, Args::NamedPutValue,
     DISP_E_MEMBERNOTFOUND},
    // A property get is no method: Windows matches the invoke kind.
    {"SetCounter called as a method only", kSetCounter, DISPATCH_METHOD, Args::None,
     DISP_E_MEMBERNOTFOUND},
    {"SetCounter called as a method with an argument", kSetCounter, DISPATCH_METHOD, Args::Text,
     DISP_E_MEMBERNOTFOUND},
    {"no invoke kind at all", kSetCounter, 0, Args::None, DISP_E_MEMBERNOTFOUND},
    // Malformed DISPPARAMS: E_INVALIDARG, which ITypeInfo::Invoke gives for no DISPPARAMS and
    // for more names than arguments.
    {"no DISPPARAMS", kSetCounter, kCall, Args::NullParams, E_INVALIDARG},
    {"an argument count without arguments", kSetCounter, kCall, Args::NullArgArray, E_INVALIDARG},
    {"more names than arguments", kSetCounter, kCall, Args::NamedWithoutArgument, E_INVALIDARG},
    {"a name count without names", kSetCounter, kCall, Args::NullNamedArray, E_INVALIDARG},
    // The ribbon callbacks read their arguments themselves (this one crashed on a null array).
    {"OnRibbonLoad: an argument count without arguments", kOnRibbonLoad, kCall, Args::NullArgArray,
     E_INVALIDARG},
    {"GetRibbonEnabled: an argument count without arguments", kGetRibbonEnabled, kCall,
     Args::NullArgArray, E_INVALIDARG},
    {"GetRibbonEnabled: no DISPPARAMS", kGetRibbonEnabled, kCall, Args::NullParams, E_INVALIDARG},
    // ... and read the control through a by-reference argument (these dereferenced null).
    {"GetRibbonEnabled: a null by-reference control", kGetRibbonEnabled, DISPATCH_METHOD,
     Args::NullByRefObject, DISP_E_TYPEMISMATCH},
    {"OnRibbonAction: a null by-reference control", kOnRibbonAction, DISPATCH_METHOD,
     Args::NullByRefObject, DISP_E_TYPEMISMATCH},
    {"OnRibbonAction: a by-reference VARIANT to nowhere", kOnRibbonAction, DISPATCH_METHOD,
     Args::NullByRefVariant, DISP_E_TYPEMISMATCH},
    {"OnRibbonAction: a VARIANT holding a null by-reference control", kOnRibbonAction,
     DISPATCH_METHOD, Args::VariantOfNullByRef, DISP_E_TYPEMISMATCH},
    {"OnRibbonLoad: a null by-reference ribbon", kOnRibbonLoad, DISPATCH_METHOD,
     Args::NullByRefObject, DISP_E_TYPEMISMATCH},
    {"LoadRibbonImage: a null by-reference name", kLoadRibbonImage, DISPATCH_METHOD,
     Args::NullByRefText, DISP_E_TYPEMISMATCH},
    // The callbacks are methods: a put or a get alone finds no member (a put ran the callback).
    {"a property put on OnRibbonAction", kOnRibbonAction, DISPATCH_PROPERTYPUT, Args::NamedPutValue,
     DISP_E_MEMBERNOTFOUND},
    {"a property put by reference on OnRibbonLoad", kOnRibbonLoad, DISPATCH_PROPERTYPUTREF,
     Args::NamedPutValue, DISP_E_MEMBERNOTFOUND},
    {"GetRibbonEnabled as a property get alone", kGetRibbonEnabled, kGet, Args::None,
     DISP_E_MEMBERNOTFOUND},
    {"LoadRibbonImage with no invoke kind", kLoadRibbonImage, 0, Args::Text, DISP_E_MEMBERNOTFOUND},
    // IVexoLedger's method: its two texts or nothing runs (Wine would drop a surplus argument).
    {"VoidNumber without arguments", kVoidNumber, DISPATCH_METHOD, Args::None,
     DISP_E_BADPARAMCOUNT},
    {"VoidNumber with the number alone", kVoidNumber, kCall, Args::Text, DISP_E_BADPARAMCOUNT},
    {"VoidNumber with the left-out-argument marker", kVoidNumber, DISPATCH_METHOD, Args::Missing,
     DISP_E_BADPARAMCOUNT},
    {"VoidNumber with a null by-reference text", kVoidNumber, DISPATCH_METHOD, Args::NullByRefText,
     DISP_E_BADPARAMCOUNT},
    {"a property put on VoidNumber", kVoidNumber, DISPATCH_PROPERTYPUT, Args::NamedPutValue,
     DISP_E_MEMBERNOTFOUND},
    {"VoidNumber as a property get alone", kVoidNumber, kGet, Args::None, DISP_E_MEMBERNOTFOUND},
    {"100, below the ledger's members", 100, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    {"109, above the ledger's members", 109, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    // The range members: a range that is no known name draws nothing.
    {"DrawNumber from a range that does not exist", kDrawNumber, kCall, Args::Text,
     DISP_E_EXCEPTION},
    {"DrawNumber with a null by-reference text", kDrawNumber, DISPATCH_METHOD, Args::NullByRefText,
     DISP_E_EXCEPTION},
    {"DrawNumber with a by-reference VARIANT to nowhere", kDrawNumber, DISPATCH_METHOD,
     Args::NullByRefVariant, DISP_E_EXCEPTION},
    {"DrawNumber with an object as range", kDrawNumber, DISPATCH_METHOD, Args::Object,
     DISP_E_EXCEPTION},
    {"a property put on DrawNumber", kDrawNumber, DISPATCH_PROPERTYPUT, Args::NamedPutValue,
     DISP_E_MEMBERNOTFOUND},
    {"ReadNextNumber of a range that does not exist", kReadNextNumber, kCall, Args::Text,
     DISP_E_EXCEPTION},
    {"Ranges with an argument", kRanges, kCall, Args::Text, DISP_E_BADPARAMCOUNT},
    // DISPIDs that name nothing.
    {"DISPID_VALUE", DISPID_VALUE, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    {"DISPID_UNKNOWN", DISPID_UNKNOWN, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    {"DISPID_NEWENUM", DISPID_NEWENUM, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    {"200, below the members", 200, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    {"204, above the members", 204, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    {"1000, below the callbacks", 1000, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    {"1005, above the callbacks", 1005, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    {"INT_MAX", INT_MAX, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
    {"INT_MIN", INT_MIN, kCall, Args::None, DISP_E_MEMBERNOTFOUND},
};

HRESULT InvokeWith(IDispatch* dispatch, const InvokeCase& c, Variant& result, LONG& referenced) {
    Variant arg;
    VARIANT inner;
    VariantInit(&inner);
    DISPID named = 0;
    DISPPARAMS params = {arg.Get(), nullptr, 1, 0};
    switch (c.args) {
        case Args::None: params = {nullptr, nullptr, 0, 0}; break;
        case Args::NullParams: break;
        case Args::NullArgArray: params.rgvarg = nullptr; break;
        case Args::Text: arg = Variant::Text("5"); break;
        case Args::Object: arg = Variant::Object(dispatch); break;
        case Args::Missing: arg = Variant::Missing(); break;
        case Args::ByRefNumber:
            V_VT(arg.Get()) = VT_BYREF | VT_I4;
            V_I4REF(arg.Get()) = &referenced;
            break;
        case Args::NamedPutValue:
        case Args::NamedUnknown:
            arg = Variant::Int(5);
            named = c.args == Args::NamedPutValue ? DISPID_PROPERTYPUT : 7;
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
            break;
        case Args::NamedWithoutArgument: params = {nullptr, &named, 0, 1}; break;
        case Args::NullNamedArray:
            arg = Variant::Int(5);
            params.cNamedArgs = 1;
            break;
        case Args::NullByRefObject:
        case Args::NullByRefText:
        case Args::NullByRefVariant:
            V_VT(arg.Get()) = VT_BYREF | (c.args == Args::NullByRefObject ? VT_DISPATCH
                                          : c.args == Args::NullByRefText ? VT_BSTR
                                                                          : VT_VARIANT);
            V_BYREF(arg.Get()) = nullptr;
            break;
        case Args::VariantOfNullByRef:
            V_VT(&inner) = VT_BYREF | VT_DISPATCH;
            V_BYREF(&inner) = nullptr;
            V_VT(arg.Get()) = VT_BYREF | VT_VARIANT;
            V_VARIANTREF(arg.Get()) = &inner;
            break;
    }
    EXCEPINFO exception{};
    UINT arg_error = 0;
    HRESULT hr = dispatch->Invoke(c.id, IID_NULL, LOCALE_USER_DEFAULT, c.flags,
                                  c.args == Args::NullParams ? nullptr : &params, result.Put(),
                                  &exception, &arg_error);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

TEST_F(RegisteredVexo, InvokeRefusesMalformedCallsAndDrawsNothing) {
    ComPtr<IDispatch> dispatch = CreateDispatch();
    ASSERT_TRUE(dispatch);
    for (const InvokeCase& c : kInvokeCases) {
        Variant result;
        LONG referenced = 5;
        EXPECT_EQ(Hex(c.expected), Hex(InvokeWith(dispatch.Get(), c, result, referenced)))
            << c.what;
        EXPECT_EQ(VT_EMPTY, result.Type()) << c.what;
        EXPECT_EQ(5, referenced) << c.what;
    }
    ExpectNothingDrawn();
    // The object still works after all that.
    Variant number;
    EXPECT_EQ(S_OK, GetProperty(dispatch.Get(), kReadCounter, number));
    EXPECT_EQ(kNextNumber, Text(number));
}

// Windows' dispatch ignores the locale of members that take none, and drops the result when
// the caller passes no VARIANT for it.
TEST_F(RegisteredVexo, InvokeIgnoresTheLocaleAndANullResult) {
    ComPtr<IDispatch> dispatch = CreateDispatch();
    ASSERT_TRUE(dispatch);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    for (LCID lcid : {LCID(0), LCID(0x0407), LCID(0x0409), LCID(0x0411), LCID(0xFFFFFFFF)}) {
        Variant number;
        EXPECT_EQ(S_OK, dispatch->Invoke(kReadCounter, IID_NULL, lcid, kGet, &none, number.Put(),
                                         nullptr, nullptr))
            << lcid;
        EXPECT_EQ(kNextNumber, Text(number)) << lcid;
    }
    for (DISPID id : {kReadCounter, kGetVersion})
        EXPECT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, 0, kGet, &none, nullptr, nullptr, nullptr))
            << id;
    ExpectNothingDrawn();
}

// Missing arrays and a null name are refused. As documented for IDispatch::GetIDsOfNames, a
// name not known gives DISP_E_UNKNOWNNAME and DISPID_UNKNOWN in its place, also a parameter
// name the member lacks (after the member's own DISPID).
TEST_F(RegisteredVexo, GetIDsOfNamesRefusesNullsAndUnknownNames) {
    ComPtr<IDispatch> dispatch = CreateDispatch();
    ASSERT_TRUE(dispatch);
    DISPID ids[2] = {0, 0};
    LPOLESTR read[] = {const_cast<LPOLESTR>(L"ReadCounter")};
    EXPECT_EQ(E_POINTER, dispatch->GetIDsOfNames(IID_NULL, nullptr, 1, 0, ids));
    EXPECT_EQ(E_POINTER, dispatch->GetIDsOfNames(IID_NULL, read, 1, 0, nullptr));

    struct Case {
        const char* what;
        std::vector<const wchar_t*> names;
        HRESULT expected;
        std::vector<DISPID> ids;
    } cases[] = {
        {"a null name", {nullptr}, E_INVALIDARG, {DISPID_UNKNOWN}},
        {"an empty name", {L""}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {"a member with a parameter it lacks",
         {L"SetCounter", L"Count"},
         DISP_E_UNKNOWNNAME,
         {kSetCounter, DISPID_UNKNOWN}},
        {"a ribbon callback", {L"getribbonenabled"}, S_OK, {kGetRibbonEnabled}},
        {"the second interface's member", {L"voidnumber", L"reason"}, S_OK, {kVoidNumber, 1}},
    };
    for (const Case& c : cases) {
        std::vector<DISPID> got(c.names.size(), 0);
        auto names = const_cast<LPOLESTR*>(c.names.data());
        EXPECT_EQ(Hex(c.expected),
                  Hex(dispatch->GetIDsOfNames(IID_NULL, names, static_cast<UINT>(c.names.size()),
                                              LOCALE_USER_DEFAULT, got.data())))
            << c.what;
        EXPECT_EQ(c.ids, got) << c.what;
    }
    ExpectNothingDrawn();
}

}  // namespace
}  // namespace vexo::com
