#pragma once

#include <windows.h>

#include <functional>

#include "boundary.h"
#include "handles.h"
#include "ui_services.h"

namespace vexo::office {

// The window system's side of the module: message boxes over the host's active window, the
// folder picker, the dialogs and the re-arm timer (a window timer of the calling thread,
// delivered by its message loop to a message-only window).
class WindowsUiServices : public UiServices {
public:
    explicit WindowsUiServices(std::function<void()> on_timer);
    ~WindowsUiServices() override;
    WindowsUiServices(const WindowsUiServices&) = delete;
    WindowsUiServices& operator=(const WindowsUiServices&) = delete;

    void ShowMessage(const std::string& text, MessageKind kind) override;
    OverwriteAnswer AskOverwrite(const std::string& text) override;
    std::optional<std::string> AskReplacementReason(const std::string& question) override;
    std::optional<std::string> PickFolder(const std::string& initial_folder) override;
    std::optional<std::string> PickEInvoiceFile() override;
    void StartTimer(int ms) override;
    void StopTimer() override;
    void ShowError(const std::string& text) override;
    void ShowOptionsDialog() override;
    void ShowLogfileDialog() override;
    void ShowInfoPathSettingsDialog() override;
    void ShowAboutDialog() override;

    // The error box without a connection: "Vexo Add-In", OK, error icon.
    static void ShowErrorBox(const std::string& text) noexcept;
    // The same with the text of a failure that escaped the add-in (FormatAddInError).
    static void ShowAddInError(const std::string& message) noexcept;
    // The host's window that owns the add-in's boxes and dialogs.
    static HWND Owner();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    void CreateTimerWindow();

    std::function<void()> on_timer_;
    win32::Window window_;
    bool timer_running_ = false;
};

// Runs an entry that Office calls (connection, disconnection, ribbon callbacks): whatever it
// throws ends in the add-in's error box, never in the host, which gets `on_failure`.
template <class Body>
HRESULT GuardOfficeEntry(HRESULT on_failure, Body&& body) noexcept {
    return win32::GuardModuleEntry(on_failure, &WindowsUiServices::ShowAddInError, body);
}

}  // namespace vexo::office
