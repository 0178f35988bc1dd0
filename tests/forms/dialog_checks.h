#pragma once

// What the dialog tests read off a shown dialog beyond its texts: list selections, tool tips,
// the activation context.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace vexo::forms::testing {

inline int Selection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

struct ToolTipSearch {
    HWND dialog, tooltip;
};

inline BOOL CALLBACK FindToolTip(HWND window, LPARAM data) {
    auto s = reinterpret_cast<ToolTipSearch*>(data);
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != TOOLTIPS_CLASSW || GetWindow(window, GW_OWNER) != s->dialog)
        return TRUE;
    s->tooltip = window;
    return FALSE;
}

// The text of the tool tip that the dialog's tooltip window shows for a control.
inline std::wstring ToolTip(HWND dialog, int id) {
    ToolTipSearch search{dialog, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindToolTip, reinterpret_cast<LPARAM>(&search));
    if (!search.tooltip) return L"(no tooltip window)";
    wchar_t text[128] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = search.dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
    tool.lpszText = text;
    SendMessageW(search.tooltip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    return text;
}

// The dialogs run in the activation context of the module's manifest: the module itself and
// the common controls 6 it depends on.
inline void ExpectCommonControls6Active() {
    HANDLE context = nullptr;
    ASSERT_TRUE(GetCurrentActCtx(&context));
    ASSERT_NE(context, nullptr);
    alignas(8) BYTE buffer[4096] = {};
    SIZE_T size = 0;
    ASSERT_TRUE(QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation, buffer,
                             sizeof buffer, &size));
    auto info = reinterpret_cast<ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(buffer);
    EXPECT_GE(info->ulAssemblyCount, 2u);
    ReleaseActCtx(context);
}

}  // namespace vexo::forms::testing
