#include "registration.h"

#include <oleauto.h>

#include <string>
#include <utility>

#include "boundary.h"
#include "module_path.h"
#include "registration_table.h"
#include "registry_key.h"
#include "vexo_class.h"
#include "wide_text.h"

namespace vexo::com {
namespace {

using win32::DeleteIfEmpty;
using win32::DeleteTree;
using win32::HasOtherView;
using win32::KeyExists;
using win32::OtherView;
using win32::OwnView;
using win32::RegistryKey;

const wchar_t kProgId[] = L"Vexo.VexoClass";
const wchar_t* const kOfficeHosts[] = {L"Excel", L"Word", L"InfoPath"};
constexpr SYSKIND kOwnSyskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
const wchar_t* const kOwnPlatform = sizeof(void*) == 8 ? L"win64" : L"win32";

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// Where a scope writes: its classes key and its root for the Office add-in keys.
struct Place {
    HKEY root;
    std::wstring classes = L"Software\\Classes\\";

    explicit Place(Scope scope)
        : root(scope == Scope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER) {}

    std::wstring ClassKey() const { return classes + L"CLSID\\" + GuidText(CLSID_VexoClass); }
    std::wstring ProgIdKey() const { return classes + kProgId; }
    std::wstring TypeLibKey() const { return classes + L"TypeLib\\" + GuidText(LIBID_Vexo); }
    std::wstring TypeLibPathKey() const { return TypeLibKey() + L"\\1.0\\0\\" + kOwnPlatform; }
    std::wstring InterfaceKey(REFIID iid) const { return classes + L"Interface\\" + GuidText(iid); }
    static std::wstring OfficeKey(const wchar_t* host) {
        return std::wstring(L"Software\\Microsoft\\Office\\") + host;
    }
    static std::wstring AddInKey(const wchar_t* host) {
        return OfficeKey(host) + L"\\AddIns\\" + kProgId;
    }
};

// The folder with its final backslash, as the installer's directory properties give it.
std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring Expand(const char* text, const std::wstring& path) {
    std::wstring result = win32::Wide(text);
    const std::pair<std::wstring, std::wstring> placeholders[] = {
        {L"{platform}", kOwnPlatform}, {L"{file}", path}, {L"{folder}", FolderOf(path)}};
    for (const auto& [name, value] : placeholders)
        for (size_t at = result.find(name); at != std::wstring::npos;
             at = result.find(name, at + value.size()))
            result.replace(at, name.size(), value);
    return result;
}

// The same keys for all users and for one user: the type library too, which RegisterTypeLib
// has no per-user form for everywhere (Wine's RegisterTypeLibForUser writes for all users).
void Register(Scope scope) {
    namespace table = registration_table;
    const Place place(scope);
    const REGSAM view = OwnView();
    std::wstring path = win32::ThisModulePath();
    win32::CheckLastError(!path.empty(), "GetModuleFileName");

    for (size_t i = 0; i < table::kEntryCount; ++i) {
        const table::Entry& entry = table::kEntries[i];
        std::wstring key = (entry.root == table::Root::Classes ? place.classes : L"Software\\") +
                           Expand(entry.key, path);
        RegistryKey open = RegistryKey::Create(place.root, key, view);
        std::wstring name = entry.name ? win32::Wide(entry.name) : std::wstring();
        const wchar_t* value_name = entry.name ? name.c_str() : nullptr;
        if (entry.kind == table::Kind::Number)
            open.SetDword(value_name, static_cast<DWORD>(std::stoul(entry.value)));
        else
            open.SetString(value_name, Expand(entry.value, path));
    }
}

void DeleteAddInKeys(const Place& place, REGSAM view) {
    for (const wchar_t* host : kOfficeHosts) {
        DeleteTree(place.root, Place::AddInKey(host), view);
        // Keys made for the add-in alone go with it; Office's own keys hold values.
        DeleteIfEmpty(place.root, Place::OfficeKey(host) + L"\\AddIns", view);
        DeleteIfEmpty(place.root, Place::OfficeKey(host), view);
    }
    DeleteIfEmpty(place.root, L"Software\\Microsoft\\Office", view);
}

void Unregister(Scope scope) {
    const Place place(scope);
    const REGSAM view = OwnView();
    DeleteTree(place.root, place.ClassKey(), view);
    // The machine's add-in keys are per bitness, like the class; the user's are shared.
    if (scope == Scope::Machine) DeleteAddInKeys(place, view);

    const bool other_registered =
        HasOtherView() &&
        KeyExists(place.root, place.ClassKey() + L"\\InprocServer32", OtherView());
    // It fails when the registered file is gone or moved; the keys below go all the same.
    if (scope == Scope::Machine && !other_registered)
        UnRegisterTypeLib(LIBID_Vexo, 1, 0, 0, kOwnSyskind);
    DeleteTree(place.root, place.TypeLibPathKey(), view);
    DeleteIfEmpty(place.root, place.TypeLibKey() + L"\\1.0\\0", view);
    if (other_registered) return;

    for (REGSAM each : {OwnView(), OtherView()}) {
        DeleteTree(place.root, place.ProgIdKey(), each);
        DeleteTree(place.root, place.TypeLibKey(), each);
        for (const IID* iid : {&IID_IVexoClass, &IID_IVexoLedger})
            DeleteTree(place.root, place.InterfaceKey(*iid), each);
    }
    if (scope == Scope::User) DeleteAddInKeys(place, view);
    // A user's classes may have had no such folders before Vexo.
    for (const wchar_t* folder : {L"TypeLib", L"Interface"})
        for (REGSAM each : {OwnView(), OtherView()})
            DeleteIfEmpty(place.root, place.classes + folder, each);
}

HRESULT AfterAskingForHosts(HostPrompt& prompt, void (*work)(Scope), Scope scope) noexcept {
    return win32::GuardComMethod(kVexoClassErrors, [&] {
        if (!HostsClosedOrIgnored(prompt)) {
            win32::SetComErrorInfo(kVexoClassErrors, kRegistrationCanceled);
            return HRESULT_FROM_WIN32(ERROR_CANCELLED);
        }
        work(scope);
        return S_OK;
    });
}

}  // namespace

HRESULT RegisterServer(Scope scope, HostPrompt& prompt) noexcept {
    return AfterAskingForHosts(prompt, Register, scope);
}

HRESULT UnregisterServer(Scope scope, HostPrompt& prompt) noexcept {
    return AfterAskingForHosts(prompt, Unregister, scope);
}

}  // namespace vexo::com
