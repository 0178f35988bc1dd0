// TVexoClass in-process, over the test platform: members, error objects, IDispatch from the
// type library (linked into this program as in the DLL) and the dispatch extension seam.
#include <windows.h>

#include <gtest/gtest.h>

#include <oleauto.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host_state.h"
#include "issue_log.h"
#include "number_source.h"
#include "settings.h"
#include "support/test_platform.h"
#include "vexo_class.h"
#include "wide_text.h"

namespace vexo::com {
namespace {

using testing::TestPlatform;

constexpr char kSettings[] =
    "[Optionen]\r\nTextBefore=\"RE-\"\r\nPadding=3\r\n[Zaehler]\r\nCounter=17\r\n";

// Owns one COM reference.
template <class T>
class Ref {
public:
    Ref() = default;
    ~Ref() {
        if (p_) p_->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T** put() { return &p_; }
    void** put_void() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

// A VARIANT cleared on scope exit.
struct Variant : VARIANT {
    Variant() { VariantInit(this); }
    ~Variant() { VariantClear(this); }
    std::string Text() const {
        return vt == VT_BSTR ? win32::Narrow(std::wstring(bstrVal, SysStringLen(bstrVal))) : "?";
    }
};

class VexoClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        ASSERT_EQ(S_OK, TVexoClass::Create(IID_IVexoClass, vexo.put_void()));
        platform.WriteDataFile("vexo.ini", kSettings);
    }
    void TearDown() override {
        HostKind = ohaExcel;
        HostVersion.clear();
        SetErrorInfo(0, nullptr);
        CoUninitialize();
    }

    std::string Read() {
        Variant v;
        EXPECT_EQ(S_OK, vexo->get_ReadCounter(&v));
        return v.Text();
    }
    std::string Draw() {
        Variant v;
        EXPECT_EQ(S_OK, vexo->get_SetCounter(&v));
        return v.Text();
    }
    std::string LogLines() {
        std::string log = platform.ReadDataFile("vexolog.csv");
        size_t header_end = log.find("\r\n");
        return header_end == std::string::npos ? "" : log.substr(header_end + 2);
    }

    TestPlatform platform;
    Ref<IVexoClass> vexo;
};

TEST_F(VexoClassTest, ReadingTwiceGivesTheSameNumberAndChangesNothing) {
    EXPECT_EQ("RE-0017", Read());
    EXPECT_EQ("RE-0017", Read());
    EXPECT_EQ(kSettings, platform.ReadDataFile("vexo.ini"));
    EXPECT_FALSE(platform.DataFileExists("vexolog.csv"));
}

TEST_F(VexoClassTest, DrawingLogsTheNumberReadBeforeAndReturnsTheNextOne) {
    std::string before = Read();
    EXPECT_EQ("RE-0018", Draw());
    EXPECT_EQ("RE-0018", Read());
    EXPECT_EQ(FormatLogLine(before, platform.now, "Excel ", "buchhaltung") + "\r\n", LogLines());
    EXPECT_EQ("RE-0019", Draw());
}

TEST_F(VexoClassTest, TheLogLabelIsTheRecordedHostAndItsVersion) {
    struct Case {
        TadxOfficeHostApp kind;
        const char* version;
        const char* label;
    } cases[] = {
        {ohaExcel, "", "Excel "},
        {ohaWord, "11.0", "Word 11.0"},
        {ohaInfoPath, "12.0", "InfoPath 12.0"},
        {ohaOutlook, "12.0", "Makro 12.0"},
    };
    std::string expected;
    for (const Case& c : cases) {
        HostKind = c.kind;
        HostVersion = c.version;
        std::string number = Read();
        Draw();
        expected += FormatLogLine(number, platform.now, c.label, "buchhaltung") + "\r\n";
    }
    EXPECT_EQ(expected, LogLines());
}

TEST_F(VexoClassTest, DrawingMakesAMissingDataFolder) {
    std::string folder = GetDataFolder();
    DeleteFileW(win32::Wide(folder + "vexo.ini").c_str());
    ASSERT_TRUE(RemoveDirectoryW(win32::Wide(folder).c_str()));
    EXPECT_EQ("0002", Draw());
    EXPECT_EQ(FormatLogLine("0001", platform.now, "Excel ", "buchhaltung") + "\r\n", LogLines());
}

TEST_F(VexoClassTest, AFailureBecomesAnErrorObjectAndLeavesTheResultEmpty) {
    platform.SetReadOnly("vexo.ini", true);
    Variant result;
    result.vt = VT_I4;
    result.lVal = 42;
    EXPECT_EQ(E_UNEXPECTED, vexo->get_SetCounter(&result));
    EXPECT_EQ(VT_EMPTY, result.vt);

    Ref<IErrorInfo> info;
    ASSERT_EQ(S_OK, GetErrorInfo(0, info.put()));
    GUID guid{};
    info->GetGUID(&guid);
    EXPECT_TRUE(IsEqualGUID(IID_IVexoClass, guid));
    BSTR source = nullptr, description = nullptr;
    info->GetSource(&source);
    info->GetDescription(&description);
    EXPECT_EQ(L"Vexo.VexoClass", std::wstring(source));
    EXPECT_EQ(win32::Wide("In " + SettingsPath() + " kann nicht geschrieben werden"),
              std::wstring(description));
    SysFreeString(source);
    SysFreeString(description);

    EXPECT_EQ(kSettings, platform.ReadDataFile("vexo.ini"));
    EXPECT_FALSE(platform.DataFileExists("vexolog.csv"));
    platform.SetReadOnly("vexo.ini", false);
}

TEST_F(VexoClassTest, ANullResultIsRefusedBeforeAnyWork) {
    EXPECT_EQ(E_POINTER, vexo->get_SetCounter(nullptr));
    EXPECT_EQ(kSettings, platform.ReadDataFile("vexo.ini"));
    EXPECT_FALSE(platform.DataFileExists("vexolog.csv"));
}

TEST_F(VexoClassTest, QueryInterfaceHandsOutTheTableWithOneIdentity) {
    Ref<IUnknown> unknown, unknown_again;
    ASSERT_EQ(S_OK, vexo->QueryInterface(IID_IUnknown, unknown.put_void()));
    Ref<IDispatch> dispatch;
    ASSERT_EQ(S_OK, vexo->QueryInterface(IID_IDispatch, dispatch.put_void()));
    EXPECT_EQ(static_cast<IDispatch*>(vexo.get()), dispatch.get());
    Ref<ISupportErrorInfo> support;
    ASSERT_EQ(S_OK, vexo->QueryInterface(IID_ISupportErrorInfo, support.put_void()));
    ASSERT_EQ(S_OK, support->QueryInterface(IID_IUnknown, unknown_again.put_void()));
    EXPECT_EQ(unknown.get(), unknown_again.get());
    EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IVexoClass));
    EXPECT_EQ(S_FALSE, support->InterfaceSupportsErrorInfo(IID_IDispatch));

    void* none = &none;
    EXPECT_EQ(E_NOINTERFACE, vexo->QueryInterface(IID_IClassFactory, &none));
    EXPECT_EQ(nullptr, none);
}

class DispatchTest : public VexoClassTest {
protected:
    HRESULT IdOf(const wchar_t* name, DISPID* id) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        return vexo->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
    }
    HRESULT Get(DISPID id, Variant* result, UINT argc = 0, EXCEPINFO* exception = nullptr) {
        VARIANTARG args[2];
        for (UINT i = 0; i < argc; ++i) {
            VariantInit(&args[i]);
            args[i].vt = VT_I4;
            args[i].lVal = 1;
        }
        DISPPARAMS params = {args, nullptr, argc, 0};
        UINT arg_error = 0;
        return vexo->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                            DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result, exception,
                            &arg_error);
    }
};

TEST_F(DispatchTest, NamesResolveToTheTypeLibrarysDispids) {
    struct Case {
        const wchar_t* name;
        DISPID id;
    } cases[] = {
        {L"ReadCounter", 201}, {L"readcounter", 201},    {L"SetCounter", 202},
        {L"GETVERSION", 203},  {L"VoidNumber", 101},     {L"voidNUMBER", 101},
        {L"DrawNumber", 102},  {L"readnextnumber", 103}, {L"RANGES", 104},
    };
    for (const Case& c : cases) {
        DISPID id = 0;
        EXPECT_EQ(S_OK, IdOf(c.name, &id)) << win32::Narrow(c.name);
        EXPECT_EQ(c.id, id) << win32::Narrow(c.name);
    }
    DISPID id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, IdOf(L"NoSuchMember", &id));
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"ReadCounter")};
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
              vexo->GetIDsOfNames(IID_IVexoClass, names, 1, LOCALE_USER_DEFAULT, &id));
}

TEST_F(DispatchTest, InvokeRunsTheMembersAndRefusesWhatIsNotThere) {
    Variant read, drawn, wrong_id, wrong_count;
    EXPECT_EQ(S_OK, Get(201, &read));
    EXPECT_EQ("RE-0017", read.Text());
    EXPECT_EQ(S_OK, Get(202, &drawn));
    EXPECT_EQ("RE-0018", drawn.Text());
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Get(204, &wrong_id));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Get(202, &wrong_count, 1));
    EXPECT_EQ("RE-0018", Read());  // nothing drawn by the refused calls

    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    Variant result;
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, vexo->Invoke(201, IID_IVexoClass, 0, DISPATCH_PROPERTYGET,
                                                    &none, &result, nullptr, nullptr));

    UINT count = 0;
    EXPECT_EQ(S_OK, vexo->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    Ref<ITypeInfo> info;
    EXPECT_EQ(DISP_E_BADINDEX, vexo->GetTypeInfo(1, 0, info.put()));
    ASSERT_EQ(S_OK, vexo->GetTypeInfo(0, 0, info.put()));
    BSTR name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(L"IVexoClass", std::wstring(name));
    SysFreeString(name);
}

// What script clients see of a failure: DISP_E_EXCEPTION with the error in EXCEPINFO.
TEST_F(DispatchTest, AFailureReachesScriptsThroughExcepinfo) {
    platform.SetReadOnly("vexo.ini", true);
    Variant result;
    EXCEPINFO exception{};
    EXPECT_EQ(DISP_E_EXCEPTION, Get(202, &result, 0, &exception));
    EXPECT_EQ(E_UNEXPECTED, exception.scode);
    ASSERT_NE(nullptr, exception.bstrDescription);
    EXPECT_EQ(win32::Wide("In " + SettingsPath() + " kann nicht geschrieben werden"),
              std::wstring(exception.bstrDescription));
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    platform.SetReadOnly("vexo.ini", false);
}

// IVexoLedger beside IVexoClass: one object, and the IDispatch of either vtable answers the
// names of both, as a script reaches them on CreateObject("Vexo.VexoClass").
TEST_F(DispatchTest, EitherInterfaceAnswersTheNamesOfBoth) {
    Ref<IVexoLedger> ledger;
    ASSERT_EQ(S_OK, vexo->QueryInterface(IID_IVexoLedger, ledger.put_void()));
    Ref<IUnknown> from_class, from_ledger;
    ASSERT_EQ(S_OK, vexo->QueryInterface(IID_IUnknown, from_class.put_void()));
    ASSERT_EQ(S_OK, ledger->QueryInterface(IID_IUnknown, from_ledger.put_void()));
    EXPECT_EQ(from_class.get(), from_ledger.get());
    Ref<ISupportErrorInfo> support;
    ASSERT_EQ(S_OK, ledger->QueryInterface(IID_ISupportErrorInfo, support.put_void()));
    EXPECT_EQ(S_OK, support->InterfaceSupportsErrorInfo(IID_IVexoLedger));

    struct Case {
        const char* what;
        std::vector<const wchar_t*> names;
        HRESULT expected;
        std::vector<DISPID> ids;
    } cases[] = {
        {"an old name", {L"ReadCounter"}, S_OK, {201}},
        {"a new name", {L"voidnumber"}, S_OK, {101}},
        {"named arguments in any order", {L"VoidNumber", L"Reason", L"Number"}, S_OK, {101, 1, 0}},
        // The parameter belongs to the ledger's member: not looked for there.
        {"an old member with a new parameter",
         {L"SetCounter", L"Reason"},
         DISP_E_UNKNOWNNAME,
         {202, DISPID_UNKNOWN}},
        {"a new member with a parameter it lacks",
         {L"VoidNumber", L"Value"},
         DISP_E_UNKNOWNNAME,
         {101, DISPID_UNKNOWN}},
        {"neither's", {L"DrawNumbers"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
    };
    IDispatch* dispatches[] = {vexo.get(), ledger.get()};
    for (IDispatch* dispatch : dispatches) {
        for (const Case& c : cases) {
            std::vector<DISPID> ids(c.names.size(), 0);
            EXPECT_EQ(c.expected,
                      dispatch->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(c.names.data()),
                                              static_cast<UINT>(c.names.size()), 0, ids.data()))
                << c.what;
            EXPECT_EQ(c.ids, ids) << c.what;
        }
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        Variant read;
        EXPECT_EQ(S_OK, dispatch->Invoke(201, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &read,
                                         nullptr, nullptr));
        EXPECT_EQ("RE-0017", read.Text());
    }
}

// VoidNumber as a script calls it (arguments last to first) and as a compiled client does:
// an issued number is voided once, in the journal; a second void, an unknown number and a call
// with the wrong arguments are refused and change nothing.
TEST_F(DispatchTest, VoidNumberVoidsAnIssuedNumberOnceAndRefusesTheRest) {
    ASSERT_EQ("RE-0018", Draw());  // RE-0017 issued
    auto call = [&](std::vector<const char*> args, WORD flags, EXCEPINFO* exception = nullptr) {
        std::vector<VARIANTARG> list(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            VariantInit(&list[i]);
            list[i].vt = VT_BSTR;
            list[i].bstrVal = SysAllocString(win32::Wide(args[args.size() - 1 - i]).c_str());
        }
        DISPPARAMS params = {list.data(), nullptr, static_cast<UINT>(list.size()), 0};
        Variant result;
        HRESULT hr = vexo->Invoke(101, IID_NULL, 0, flags, &params, &result, exception, nullptr);
        for (VARIANTARG& arg : list) VariantClear(&arg);
        return hr;
    };
    struct Refused {
        const char* what;
        std::vector<const char*> args;
        WORD flags;
        HRESULT expected;
    } refused[] = {
        {"no arguments", {}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT},
        {"the number alone", {"RE-0017"}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT},
        {"three arguments", {"RE-0017", "Fehldruck", "x"}, DISPATCH_METHOD, DISP_E_BADPARAMCOUNT},
        {"a property get", {"RE-0017", "Fehldruck"}, DISPATCH_PROPERTYGET, DISP_E_MEMBERNOTFOUND},
        {"a property put", {"RE-0017", "Fehldruck"}, DISPATCH_PROPERTYPUT, DISP_E_MEMBERNOTFOUND},
    };
    for (const Refused& r : refused) EXPECT_EQ(r.expected, call(r.args, r.flags)) << r.what;
    EXPECT_EQ(0, OpenNumberSource()->Check().voided);

    EXPECT_EQ(S_OK, call({"RE-0017", "Fehldruck"}, DISPATCH_METHOD));
    journal::CheckReport report = OpenNumberSource()->Check();
    EXPECT_EQ(1, report.voided);
    EXPECT_TRUE(report.Passed());

    // Refused by the journal: the message reaches scripts through EXCEPINFO ...
    for (const char* number : {"RE-0017", "RE-0099", ""}) {
        EXCEPINFO exception{};
        EXPECT_EQ(DISP_E_EXCEPTION, call({number, "Fehldruck"}, DISPATCH_METHOD, &exception))
            << number;
        EXPECT_EQ(E_UNEXPECTED, exception.scode) << number;
        EXPECT_EQ(std::wstring(L"Vexo.VexoClass"),
                  exception.bstrSource ? exception.bstrSource : L"")
            << number;
        EXPECT_NE(nullptr, exception.bstrDescription) << number;
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    // ... and compiled clients through the error object of IVexoLedger.
    Ref<IVexoLedger> ledger;
    ASSERT_EQ(S_OK, vexo->QueryInterface(IID_IVexoLedger, ledger.put_void()));
    BSTR number = SysAllocString(L"RE-0017"), reason = SysAllocString(L"doppelt");
    EXPECT_EQ(E_UNEXPECTED, ledger->VoidNumber(number, reason));
    SysFreeString(number);
    SysFreeString(reason);
    Ref<IErrorInfo> info;
    ASSERT_EQ(S_OK, GetErrorInfo(0, info.put()));
    GUID guid{};
    info->GetGUID(&guid);
    EXPECT_TRUE(IsEqualGUID(IID_IVexoLedger, guid));

    EXPECT_EQ(1, OpenNumberSource()->Check().voided);
    EXPECT_EQ("RE-0018", Read());  // voiding draws nothing
}

// DrawNumber and ReadNextNumber as scripts call them: the range left out, given as text or
// by reference (VBScript's variables) is "Standard"; an unknown, empty or non-text range is
// refused with a German message through EXCEPINFO and draws nothing.
TEST_F(DispatchTest, DrawNumberAndReadNextNumberTakeAnOptionalRange) {
    enum Arg { kNone, kText, kByRef, kNull };
    struct Case {
        const char* what;
        Arg arg;
        const wchar_t* range;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"left out", kNone, nullptr, nullptr},
        {"named", kText, L"Standard", nullptr},
        {"in any case", kText, L"sTANDARD", nullptr},
        {"by reference", kByRef, L"Standard", nullptr},
        {"unknown", kText, L"Gutschrift",
         "Einen Nummernbereich \"Gutschrift\" gibt es nicht. Vorhanden: Standard."},
        {"empty", kText, L"", "Geben Sie den Namen eines Nummernbereichs an."},
        {"null", kNull, nullptr,
         "Der Nummernbereich muss als Text angegeben werden, z. B. \"Standard\"."},
    };
    auto call = [&](DISPID id, const Case& c, Variant* result, EXCEPINFO* exception) {
        VARIANT text, ref;
        VariantInit(&text);
        VariantInit(&ref);
        if (c.arg == kNull) text.vt = VT_NULL;
        if (c.range) {
            text.vt = VT_BSTR;
            text.bstrVal = SysAllocString(c.range);
        }
        ref.vt = VT_BYREF | VT_VARIANT;
        ref.pvarVal = &text;
        DISPPARAMS params = {c.arg == kByRef ? &ref : &text, nullptr, c.arg == kNone ? 0u : 1u, 0};
        HRESULT hr =
            vexo->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, exception, nullptr);
        VariantClear(&text);
        return hr;
    };
    int counter = 17;
    for (const Case& c : cases) {
        std::string expected = "RE-00" + std::to_string(counter);
        for (DISPID id : {103, 102}) {  // read, then draw
            Variant result;
            EXCEPINFO exception{};
            HRESULT hr = call(id, c, &result, &exception);
            if (!c.message) {
                EXPECT_EQ(S_OK, hr) << c.what;
                EXPECT_EQ(expected, result.Text()) << c.what << " " << id;
                continue;
            }
            EXPECT_EQ(DISP_E_EXCEPTION, hr) << c.what;
            EXPECT_EQ(VT_EMPTY, result.vt) << c.what;
            EXPECT_EQ(win32::Wide(c.message),
                      exception.bstrDescription ? exception.bstrDescription : L"")
                << c.what;
            SysFreeString(exception.bstrSource);
            SysFreeString(exception.bstrDescription);
            SysFreeString(exception.bstrHelpFile);
        }
        if (!c.message) ++counter;  // the draw returned the number it issued
        EXPECT_EQ("RE-00" + std::to_string(counter), Read()) << c.what;
    }
    EXPECT_EQ(4, OpenNumberSource()->Check().issued);
}

// A second range beside "Standard": listed, drawn from by name without touching "Standard",
// refused while deactivated.
TEST_F(DispatchTest, RangesAreListedAndDrawnFromIndependently) {
    Range credit;
    credit.name = "Gutschrift";
    credit.format.TextBefore = "GS-";
    credit.format.Width = 3;
    OpenNumberSource()->SaveRange(credit, true);

    Variant result;
    EXPECT_EQ(S_OK, Get(104, &result));
    ASSERT_EQ(VT_ARRAY | VT_VARIANT, result.vt);
    LONG low = -1, high = -1;
    SafeArrayGetLBound(result.parray, 1, &low);
    SafeArrayGetUBound(result.parray, 1, &high);
    ASSERT_EQ(0, low);
    ASSERT_EQ(1, high);
    std::vector<std::string> names;
    for (LONG i = low; i <= high; ++i) {
        Variant name;
        ASSERT_EQ(S_OK, SafeArrayGetElement(result.parray, &i, &name));
        names.push_back(name.Text());
    }
    EXPECT_EQ((std::vector<std::string>{"Standard", "Gutschrift"}), names);
    Variant wrong;
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Get(104, &wrong, 1));

    Ref<IVexoLedger> ledger;
    ASSERT_EQ(S_OK, vexo->QueryInterface(IID_IVexoLedger, ledger.put_void()));
    auto draw = [&](const wchar_t* range) {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_BSTR;
        arg.bstrVal = SysAllocString(range);
        Variant number;
        HRESULT hr = ledger->DrawNumber(arg, &number);
        VariantClear(&arg);
        return hr == S_OK ? number.Text() : "failed";
    };
    EXPECT_EQ("GS-001", draw(L"Gutschrift"));
    EXPECT_EQ("GS-002", draw(L"gutschrift"));
    EXPECT_EQ("RE-0017", Read());  // "Standard" untouched
    EXPECT_EQ("RE-0017", draw(L"Standard"));

    credit.next_counter = 3;
    credit.active = false;
    OpenNumberSource()->SaveRange(credit, false);
    EXPECT_EQ("failed", draw(L"Gutschrift"));
    EXPECT_EQ(3, OpenNumberSource()->Check().issued);
}

// Stands in for the ribbon callbacks of the add-in object.
class RibbonNames : public DispatchExtension {
public:
    HRESULT GetIdOfName(const wchar_t* name, DISPID* id) override {
        if (lstrcmpiW(name, L"OnRibbonLoad") == 0)
            *id = 1000;
        else if (lstrcmpiW(name, L"ReadCounter") == 0)
            *id = 1001;  // shadowed by the library
        else if (lstrcmpiW(name, L"Throw") == 0)
            *id = 1002;
        else
            return DISP_E_UNKNOWNNAME;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == 1002) throw std::runtime_error("Rückruf fehlgeschlagen");
        if (id != 1000) return DISP_E_MEMBERNOTFOUND;
        ++loads;
        return S_OK;
    }
    int loads = 0;
};

#ifdef VEXO_EINVOICE_DIR
// A received official instance judged in-process: checked only, nothing kept; then archived.
TEST_F(DispatchTest, ReceiveEInvoiceJudgesAndArchivesUnlessCheckOnly) {
    DISPID id = 0;
    ASSERT_EQ(S_OK, IdOf(L"ReceiveEInvoice", &id));
    EXPECT_EQ(108, id);
    const std::wstring path =
        win32::Wide(std::string("Z:") + VEXO_EINVOICE_DIR +
                    "/testsuite/business-cases/standard/01.01a-INVOICE_ubl.xml");
    for (bool check_only : {true, false}) {
        VARIANT args[2];
        VariantInit(&args[0]);
        args[0].vt = VT_BOOL;
        args[0].boolVal = check_only ? VARIANT_TRUE : VARIANT_FALSE;
        VariantInit(&args[1]);
        args[1].vt = VT_BSTR;
        args[1].bstrVal = SysAllocString(path.c_str());
        DISPPARAMS params = {args, nullptr, 2, 0};
        Variant result;
        EXCEPINFO exception{};
        HRESULT hr =
            vexo->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, nullptr);
        VariantClear(&args[1]);
        ASSERT_EQ(S_OK, hr) << std::hex << hr << " "
                            << win32::Narrow(exception.bstrDescription ? exception.bstrDescription
                                                                       : L"");
        EXPECT_NE(result.Text().find("Ergebnis: E-Rechnung ohne Fehler"), std::string::npos)
            << result.Text();
        EXPECT_EQ(OpenNumberSource()->IncomingOnRecord().size(), check_only ? 0u : 1u);
    }
}
#endif

TEST_F(DispatchTest, NamesBeyondTheTypeLibraryGoToTheExtension) {
    RibbonNames ribbon;
    static_cast<TVexoClass*>(vexo.get())->SetDispatchExtension(&ribbon);
    DISPID id = 0;
    EXPECT_EQ(S_OK, IdOf(L"onribbonload", &id));
    EXPECT_EQ(1000, id);
    EXPECT_EQ(S_OK, IdOf(L"ReadCounter", &id));
    EXPECT_EQ(201, id);
    EXPECT_EQ(DISP_E_UNKNOWNNAME, IdOf(L"GetEnabled", &id));

    Variant result, missing, thrown, read;
    EXPECT_EQ(S_OK, Get(1000, &result));
    EXPECT_EQ(1, ribbon.loads);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Get(1003, &missing));
    EXPECT_EQ(E_UNEXPECTED, Get(1002, &thrown));
    EXPECT_EQ(S_OK, Get(201, &read));
    EXPECT_EQ("RE-0017", read.Text());
    EXPECT_EQ(1, ribbon.loads);

    static_cast<TVexoClass*>(vexo.get())->SetDispatchExtension(nullptr);
    EXPECT_EQ(DISP_E_UNKNOWNNAME, IdOf(L"OnRibbonLoad", &id));
}

}  // namespace
}  // namespace vexo::com
