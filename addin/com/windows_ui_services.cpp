#include "windows_ui_services.h"

#include <commdlg.h>
#include <windows.h>

#include <shlobj.h>

#include "addin_module.h"
#include "com_types.h"
#include "dialogs.h"
#include "error.h"
#include "handles.h"
#include "host_state.h"
#include "message_box.h"
#include "module_path.h"

namespace vexo::office {
namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr wchar_t kWindowClass[] = L"VexoAddinTimerWindow";

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        SetWindowTextW(window, L"Ordner wählen");
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
        RECT r;
        GetWindowRect(window, &r);
        int width = r.right - r.left, height = r.bottom - r.top;
        SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

}  // namespace

void WindowsUiServices::ShowMessage(const std::string& text, MessageKind kind) {
    CurrentPlatform().ShowMessage(text, kind);
}

WindowsUiServices::WindowsUiServices(std::function<void()> on_timer)
    : on_timer_(std::move(on_timer)) {}

WindowsUiServices::~WindowsUiServices() {
    if (!window_) return;
    StopTimer();
    SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

// The timer's window is made on first use: a connection that never inserts needs none.
void WindowsUiServices::CreateTimerWindow() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &WindowProc;
    window_class.hInstance = win32::ThisModule();
    window_class.lpszClassName = kWindowClass;
    RegisterClassExW(&window_class);  // fails harmlessly when registered already
    window_.Reset(CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  win32::ThisModule(), nullptr));
    if (!window_) throw Error("Der Zeitgeber des Add-Ins konnte nicht angelegt werden.");
    SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK WindowsUiServices::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_TIMER && w == kTimerId) {
        auto* self = reinterpret_cast<WindowsUiServices*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        KillTimer(window, kTimerId);  // one shot
        if (self) {
            self->timer_running_ = false;
            // The module's tick reports its own failures.
            win32::GuardWindowProc([&] { self->on_timer_(); }, [](std::exception_ptr) noexcept {});
        }
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

void WindowsUiServices::StartTimer(int ms) {
    if (!window_) CreateTimerWindow();
    if (!SetTimer(window_.Get(), kTimerId, static_cast<UINT>(ms), nullptr))
        throw Error("Der Zeitgeber des Add-Ins konnte nicht gestartet werden.");
    timer_running_ = true;
}

void WindowsUiServices::StopTimer() {
    if (timer_running_) KillTimer(window_.Get(), kTimerId);
    timer_running_ = false;
}

HWND WindowsUiServices::Owner() {
    return GetActiveWindow();
}

OverwriteAnswer WindowsUiServices::AskOverwrite(const std::string& text) {
    switch (forms::AskQuestion(Owner(), L"Warnung", Wide(text),
                               {{IDYES, L"&Ja"}, {IDNO, L"&Nein"}, {IDCANCEL, L"Abbrechen"}},
                               MB_YESNOCANCEL | MB_ICONWARNING)) {
        case IDYES: return OverwriteAnswer::Yes;
        case IDNO: return OverwriteAnswer::No;
        default: return OverwriteAnswer::Cancel;
    }
}

std::optional<std::string> WindowsUiServices::AskReplacementReason(const std::string& question) {
    return forms::ShowReplaceDialog(Owner(), question);
}

std::optional<std::string> WindowsUiServices::PickFolder(const std::string& initial_folder) {
    std::wstring initial = Wide(initial_folder);
    BROWSEINFOW info{};
    info.hwndOwner = Owner();
    info.lpszTitle = L"Speicherort für InfoPath XML-Formulare wählen";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
    win32::TaskMemory<ITEMIDLIST> list(SHBrowseForFolderW(&info));
    if (!list) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(list.Get(), path))
        throw Error("Der gewählte Ordner ist kein Ordner des Dateisystems.");
    return Narrow(path);
}

std::optional<std::string> WindowsUiServices::PickEInvoiceFile() {
    std::wstring path(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Owner();
    dialog.lpstrFilter =
        L"E-Rechnungen (*.xml; *.pdf)\0*.xml;*.pdf\0XML (*.xml)\0*.xml\0PDF (*.pdf)\0*.pdf\0"
        L"Alle Dateien (*.*)\0*.*\0";
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = L"E-Rechnung öffnen";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameW(&dialog)) {
        if (DWORD failure = CommDlgExtendedError())
            throw Error("Der Dialog \"E-Rechnung öffnen\" ist fehlgeschlagen (Fehler " +
                        std::to_string(failure) + ").");
        return std::nullopt;  // cancelled
    }
    path.resize(wcslen(path.c_str()));
    return Narrow(path);
}

void WindowsUiServices::ShowError(const std::string& text) {
    ShowErrorBox(text);
}

void WindowsUiServices::ShowErrorBox(const std::string& text) noexcept {
    try {
        MessageBoxW(Owner(), Wide(text).c_str(), L"Vexo Add-In", MB_OK | MB_ICONERROR);
    } catch (...) {
    }
}

void WindowsUiServices::ShowAddInError(const std::string& message) noexcept {
    try {
        ShowErrorBox(FormatAddInError(message));
    } catch (...) {
    }
}

void WindowsUiServices::ShowOptionsDialog() {
    forms::ShowOptionsDialog(Owner());
}

void WindowsUiServices::ShowLogfileDialog() {
    forms::ShowLogfileDialog(Owner(), HostAppName(HostKind) + HostVersion);
}

void WindowsUiServices::ShowInfoPathSettingsDialog() {
    forms::ShowInfoPathSettingsDialog(Owner());
}

void WindowsUiServices::ShowAboutDialog() {
    forms::ShowAboutDialog(Owner());
}

}  // namespace vexo::office
