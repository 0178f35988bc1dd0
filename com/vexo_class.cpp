#include "vexo_class.h"

#include <oleauto.h>

#include <cstring>
#include <new>
#include <string>

#include "boundary.h"
#include "counter.h"
#include "credit_note.h"
#include "data_lock.h"
#include "einvoice_issue.h"
#include "error.h"
#include "files.h"
#include "host_state.h"
#include "module.h"
#include "module_version.h"
#include "number_source.h"
#include "range_argument.h"
#include "received_file.h"
#include "settings.h"
#include "type_library.h"
#include "wide_text.h"

namespace vexo::com {
namespace {

// The interfaces QueryInterface hands out, by IID: one line per interface.
struct InterfaceEntry {
    const IID* iid;
    IUnknown* (*cast)(TVexoClass* object);
};

template <class Interface>
IUnknown* As(TVexoClass* object) {
    return static_cast<Interface*>(object);
}

const InterfaceEntry kInterfaces[] = {
    {&IID_IUnknown, As<IVexoClass>},
    {&IID_IDispatch, As<IVexoClass>},
    {&IID_IVexoClass, As<IVexoClass>},
    {&IID_IVexoLedger, As<IVexoLedger>},
    {&IID_ISupportErrorInfo, As<ISupportErrorInfo>},
};

// The body of every member: the result cleared first, the text stored as a BSTR, any failure
// turned into an HRESULT and an error object, the result then left empty.
template <class Text>
HRESULT TextMember(VARIANT* value, Text&& text,
                   const win32::ErrorSource& errors = kVexoClassErrors) noexcept {
    if (!value) return E_POINTER;
    std::memset(value, 0, sizeof *value);
    return win32::GuardComMethod(errors, [&] {
        std::wstring wide = win32::Wide(text());
        BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (!result) throw std::bad_alloc();
        V_VT(value) = VT_BSTR;
        V_BSTR(value) = result;
        return S_OK;
    });
}

// DISPPARAMS that promise arguments or names they do not hold are refused before any member
// runs, as Windows' own dispatch does: the ribbon callbacks read their arguments unchecked.
bool WellFormed(const DISPPARAMS* params) {
    return params && (params->cArgs == 0 || params->rgvarg) &&
           (params->cNamedArgs == 0 || params->rgdispidNamedArgs) &&
           params->cNamedArgs <= params->cArgs;
}

// The description of member `id` of invoke kind `kind`, found by walking the functions:
// Wine's GetFuncIndexOfMemId counts a dual interface's own functions, its GetFuncDesc those
// of IDispatch first.
FUNCDESC* FindFunction(ITypeInfo* info, DISPID id, INVOKEKIND kind) {
    TYPEATTR* type = nullptr;
    if (FAILED(info->GetTypeAttr(&type))) return nullptr;
    UINT count = type->cFuncs;
    info->ReleaseTypeAttr(type);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* func = nullptr;
        if (FAILED(info->GetFuncDesc(i, &func))) continue;
        if (func->memid == id && (func->invkind & kind)) return func;
        info->ReleaseFuncDesc(func);
    }
    return nullptr;
}

// A wrong number of arguments is refused before anything runs. ITypeInfo::Invoke would run a
// property get and then apply surplus arguments to its result, so "SetCounter(1)" would draw a
// number and still fail; Wine's runs a method with the arguments it declares and ignores the
// rest, and of too few it may convert the given ones first and fail on their type. A put, or a
// call of a kind the member lacks, finds no member there and runs nothing.
HRESULT CheckArgumentCount(ITypeInfo* info, DISPID id, WORD flags, const DISPPARAMS* params) {
    for (INVOKEKIND kind : {INVOKE_PROPERTYGET, INVOKE_FUNC}) {
        if (!(flags & (kind == INVOKE_FUNC ? DISPATCH_METHOD : DISPATCH_PROPERTYGET))) continue;
        FUNCDESC* func = FindFunction(info, id, kind);
        if (!func) continue;
        UINT accepted = 0, required = 0;
        for (SHORT i = 0; i < func->cParams; ++i) {
            USHORT param = func->lprgelemdescParam[i].paramdesc.wParamFlags;
            if (param & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID)) continue;
            ++accepted;
            if (!(param & (PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT))) ++required;
        }
        info->ReleaseFuncDesc(func);
        return params->cArgs > accepted || params->cArgs < required ? DISP_E_BADPARAMCOUNT : S_OK;
    }
    return S_OK;
}

}  // namespace

HRESULT TVexoClass::Create(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    win32::ComPtr<ITypeInfo> vexo_class, vexo_ledger;
    HRESULT hr = GetServedTypeInfo(kServesVexoClass, vexo_class.Put());
    if (SUCCEEDED(hr)) hr = GetServedTypeInfo(kServesVexoLedger, vexo_ledger.Put());
    if (FAILED(hr)) return hr;
    auto created = win32::ComPtr<IVexoClass>::Attach(
        new (std::nothrow) TVexoClass(std::move(vexo_class), std::move(vexo_ledger)));
    if (!created) return E_OUTOFMEMORY;
    return created->QueryInterface(iid, object);
}

TVexoClass::TVexoClass(win32::ComPtr<ITypeInfo> vexo_class, win32::ComPtr<ITypeInfo> vexo_ledger)
    : type_info_{std::move(vexo_class), std::move(vexo_ledger)},
      connection_(std::make_unique<office::AddinConnection>(static_cast<IVexoClass*>(this))) {
    SetDispatchExtension(connection_.get());
    ModuleAddRef();
}

TVexoClass::~TVexoClass() {
    connection_.reset();
    ModuleRelease();
}

STDMETHODIMP TVexoClass::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    for (const InterfaceEntry& entry : kInterfaces) {
        if (IsEqualIID(iid, *entry.iid)) {
            IUnknown* found = entry.cast(this);
            found->AddRef();
            *object = found;
            return S_OK;
        }
    }
    if (IUnknown* part = connection_->Find(iid)) {
        part->AddRef();
        *object = part;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TVexoClass::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP TVexoClass::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    *info = win32::ComPtr<ITypeInfo>(type_info_[kServesVexoClass]).Detach();
    return S_OK;
}

STDMETHODIMP TVexoClass::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids) return E_POINTER;
    return win32::GuardComMethod(kVexoClassErrors, [&] {
        HRESULT hr = DISP_E_UNKNOWNNAME;
        // The next interface only when the member itself is unknown, not one of its parameters.
        for (const auto& info : type_info_) {
            hr = info->GetIDsOfNames(names, count, ids);
            if (hr != DISP_E_UNKNOWNNAME || ids[0] != DISPID_UNKNOWN) break;
        }
        // The extension answers member names alone: its callbacks take no named arguments.
        if (hr == DISP_E_UNKNOWNNAME && count == 1 && extension_)
            hr = extension_->GetIdOfName(names[0], &ids[0]);
        return hr;
    });
}

STDMETHODIMP TVexoClass::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO* exception, UINT* arg_error) {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (!WellFormed(params)) return E_INVALIDARG;
    return win32::GuardComMethod(kVexoClassErrors, [&] {
        HRESULT hr = DISP_E_MEMBERNOTFOUND;
        for (int which = 0; which < kServedInterfaceCount && hr == DISP_E_MEMBERNOTFOUND; ++which)
            hr = InvokeServed(which, id, flags, params, result, exception, arg_error);
        if (hr == DISP_E_MEMBERNOTFOUND && extension_)
            hr = extension_->Invoke(id, flags, params, result, exception, arg_error);
        return hr;
    });
}

HRESULT TVexoClass::InvokeServed(int which, DISPID id, WORD flags, DISPPARAMS* params,
                                 VARIANT* result, EXCEPINFO* exception, UINT* arg_error) {
    ITypeInfo* info = type_info_[which].Get();
    HRESULT hr = CheckArgumentCount(info, id, flags, params);
    if (FAILED(hr)) return hr;
    // ITypeInfo::Invoke calls through the vtable of the interface the information describes.
    void* vtable = which == kServesVexoLedger ? static_cast<void*>(static_cast<IVexoLedger*>(this))
                                              : static_cast<void*>(static_cast<IVexoClass*>(this));
    return info->Invoke(vtable, id, flags, params, result, exception, arg_error);
}

STDMETHODIMP TVexoClass::get_ReadCounter(VARIANT* value) {
    return TextMember(value, [] { return OpenNumberSource()->ReadNextNumberOf(kStandardRange); });
}

STDMETHODIMP TVexoClass::get_SetCounter(VARIANT* value) {
    return TextMember(value, [] {
        // A script may draw before any Office host has made the data folder.
        files::CreateDirectories(GetDataFolder());
        // The number after ours, composed from the counter drawn: no other issue slips between.
        return OpenNumberSource()
            ->DrawFrom(kStandardRange, HostAppName(HostKind) + HostVersion)
            .next_number;
    });
}

STDMETHODIMP TVexoClass::get_GetVersion(VARIANT* value) {
    return TextMember(value, [] { return GetModuleVersionText(); });
}

STDMETHODIMP TVexoClass::VoidNumber(BSTR number, BSTR reason) {
    return win32::GuardComMethod(kVexoLedgerErrors, [&] {
        OpenNumberSource()->Void(win32::BstrUtf8(number), win32::BstrUtf8(reason),
                                 HostAppName(HostKind) + HostVersion);
        return S_OK;
    });
}

STDMETHODIMP TVexoClass::DrawNumber(VARIANT range, VARIANT* value) {
    return TextMember(
        value,
        [&] {
            std::string name = RangeOfArgument(range);
            files::CreateDirectories(GetDataFolder());
            return OpenNumberSource()->DrawFrom(name, HostAppName(HostKind) + HostVersion).number;
        },
        kVexoLedgerErrors);
}

STDMETHODIMP TVexoClass::ReadNextNumber(VARIANT range, VARIANT* value) {
    return TextMember(
        value, [&] { return OpenNumberSource()->ReadNextNumberOf(RangeOfArgument(range)); },
        kVexoLedgerErrors);
}

STDMETHODIMP TVexoClass::get_Ranges(VARIANT* value) {
    if (!value) return E_POINTER;
    std::memset(value, 0, sizeof *value);
    return win32::GuardComMethod(kVexoLedgerErrors, [&] {
        std::vector<std::string> names;
        for (const Range& r : OpenNumberSource()->ReadRanges()) names.push_back(r.name);
        return NamesAsArray(names, value);
    });
}

// E-invoices as "vexo erechnung" writes them, in the profile the seller settings choose.
STDMETHODIMP TVexoClass::WriteEInvoice(BSTR json, VARIANT range, VARIANT folder, VARIANT* value) {
    return TextMember(
        value,
        [&] {
            EInvoiceRequest r;
            r.range = RangeOfArgument(range);
            r.folder = FolderOfArgument(folder);
            r.application = HostAppName(HostKind) + HostVersion;
            auto source = OpenNumberSource();
            einvoice::Prepared prepared =
                PrepareEInvoice(*source, win32::BstrUtf8(json), DefaultProfile());
            if (!prepared.Ok())
                throw Error(prepared.ProblemsText() +
                            "\nEs wurde keine Nummer vergeben und nichts geschrieben.");
            return IssueEInvoice(*source, prepared, r).path;
        },
        kVexoLedgerErrors);
}

STDMETHODIMP TVexoClass::CheckEInvoice(BSTR json, VARIANT* value) {
    return TextMember(
        value,
        [&] {
            auto source = OpenNumberSource();
            einvoice::Prepared prepared =
                PrepareEInvoice(*source, win32::BstrUtf8(json), DefaultProfile());
            return prepared.Ok() ? std::string() : prepared.ProblemsText();
        },
        kVexoLedgerErrors);
}

// The credit note as "vexo erechnung --storno" writes it, in the profile and syntax of the
// cancelled e-invoice.
STDMETHODIMP TVexoClass::CancelEInvoice(BSTR number, BSTR range, BSTR reason, VARIANT folder,
                                        VARIANT* value) {
    return TextMember(
        value,
        [&] {
            CreditNoteRequest r;
            r.number = win32::BstrUtf8(number);
            r.range = win32::BstrUtf8(range);
            if (r.range.empty())
                throw Error(
                    "Geben Sie den Nummernbereich an, aus dem die Gutschrift ihre Nummer "
                    "erhält, z. B. \"Standard\".");
            r.reason = win32::BstrUtf8(reason);
            r.folder = FolderOfArgument(folder);
            r.application = HostAppName(HostKind) + HostVersion;
            // A script may cancel before any Office host has made the data folder.
            files::CreateDirectories(GetDataFolder());
            return vexo::CancelEInvoice(*OpenNumberSource(), r).path;
        },
        kVexoLedgerErrors);
}

// A received e-invoice as "vexo eingang" judges and archives it: the findings, one a line, and
// the verdict line.
STDMETHODIMP TVexoClass::ReceiveEInvoice(BSTR path, VARIANT check_only, VARIANT* value) {
    return TextMember(
        value,
        [&] {
            const bool archive = !FlagOfArgument(check_only, false, "CheckOnly");
            const std::string file = win32::BstrUtf8(path);
            if (file.empty()) throw Error("Geben Sie die Datei der E-Rechnung an (XML oder PDF).");
            std::string bytes = receive::ReadReceivedFile(file);
            receive::Received received;
            try {
                received = receive::Judge(bytes);
            } catch (const Error& refused) {
                throw Error(file + ": " + refused.what() + " Es wurde nichts archiviert.");
            }
            std::string text;
            for (const receive::Finding& f : received.findings)
                text += receive::FindingLine(f) + "\n";
            if (archive) {
                files::CreateDirectories(GetDataFolder());
                OpenNumberSource()->ArchiveIncoming(receive::IncomingFileOf(
                    std::move(bytes), received, HostAppName(HostKind) + HostVersion));
            }
            return text + receive::VerdictLine(received);
        },
        kVexoLedgerErrors);
}

STDMETHODIMP TVexoClass::InterfaceSupportsErrorInfo(REFIID iid) {
    return IsEqualIID(iid, IID_IVexoClass) || IsEqualIID(iid, IID_IVexoLedger) ? S_OK : S_FALSE;
}

}  // namespace vexo::com
