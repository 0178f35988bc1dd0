#include "dialog_driver.h"

#include <gtest/gtest.h>

namespace vexo::forms::testing {
namespace {

struct Drive {
    std::wstring caption;
    std::vector<Step> steps;
    size_t next = 0;
    HWND dialog = nullptr;
    bool seen = false;
    int idle_ticks = 0;
};
Drive* current = nullptr;

BOOL CALLBACK FindDialog(HWND window, LPARAM) {
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"#32770" && Text(window) == current->caption) {
        current->dialog = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Drive& d = *current;
    if (!d.seen) {
        EnumThreadWindows(GetCurrentThreadId(), FindDialog, 0);
        if (!d.dialog) return;
        d.seen = true;
        // Every dialog as it opens: no control lies on another.
        EXPECT_EQ(OverlappingControls(d.dialog), "") << Narrow(d.caption);
    } else if (!IsWindow(d.dialog)) {
        return;  // closed; the modal loop is ending
    }
    if (d.next < d.steps.size()) {
        d.steps[d.next++](d.dialog);
        return;
    }
    // Give posted keys a few ticks to close it.
    if (++d.idle_ticks < 5) return;
    ADD_FAILURE() << "the dialog is still open after the last step";
    EndDialog(d.dialog, IDCANCEL);
}

struct Run {
    std::vector<DialogStep> steps;
    size_t next = 0;
    int idle_ticks = 0;
    HWND found = nullptr;
};
Run* run = nullptr;

BOOL CALLBACK FindStepDialog(HWND window, LPARAM) {
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window) && IsWindowEnabled(window) &&
        Text(window) == run->steps[run->next].caption) {
        run->found = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK RunTick(HWND, UINT, UINT_PTR, DWORD) {
    Run& r = *run;
    if (r.next < r.steps.size()) {
        r.found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindStepDialog, 0);
        if (!r.found) {
            // A step whose dialog does not come ends the run.
            if (++r.idle_ticks < 1000) return;
            ADD_FAILURE() << "no dialog \"" << Narrow(r.steps[r.next].caption) << "\"";
            r.next = r.steps.size();
            return;
        }
        r.idle_ticks = 0;
        EXPECT_EQ(OverlappingControls(r.found), "") << Narrow(r.steps[r.next].caption);
        r.steps[r.next++].step(r.found);
        return;
    }
    // After the last step: whatever is still open is a failure, and is ended.
    if (++r.idle_ticks < 20) return;
    HWND active = GetActiveWindow();
    if (active && IsWindow(active)) {
        ADD_FAILURE() << "a dialog is still open after the last step: \"" << Narrow(Text(active))
                      << "\"";
        EndDialog(active, IDCANCEL);
    }
}

// Shows the dialog with a thread timer driving it, and drops ticks still queued afterwards.
void ShowWithTicks(const std::function<void()>& show, TIMERPROC tick) {
    UINT_PTR timer = SetTimer(nullptr, 0, 10, tick);
    show();
    KillTimer(nullptr, timer);
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
}

}  // namespace

bool DriveDialogs(const std::function<void()>& show, std::vector<DialogStep> steps) {
    Run r{std::move(steps)};
    run = &r;
    ShowWithTicks(show, RunTick);
    run = nullptr;
    return r.next == r.steps.size() && r.idle_ticks < 1000;
}

bool DriveDialog(const std::wstring& caption, const std::function<void()>& show,
                 std::vector<Step> steps) {
    Drive d{caption, std::move(steps)};
    current = &d;
    ShowWithTicks(show, Tick);
    current = nullptr;
    if (d.seen) {
        EXPECT_EQ(d.next, d.steps.size()) << "the dialog closed before the last step";
    }
    return d.seen;
}

std::wstring Text(HWND window) {
    wchar_t buffer[1024];
    int n = GetWindowTextW(window, buffer, 1024);
    return std::wstring(buffer, static_cast<size_t>(n));
}

std::wstring ItemText(HWND dialog, int id) {
    return Text(GetDlgItem(dialog, id));
}

// A named callback: a lambda does not convert to a stdcall function pointer on 32-bit.
BOOL CALLBACK KeepLongerStaticText(HWND window, LPARAM found) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    auto* best = reinterpret_cast<std::wstring*>(found);
    if (lstrcmpiW(name, L"Static") == 0 && Text(window).size() > best->size()) *best = Text(window);
    return TRUE;
}

std::wstring LongestStaticText(HWND dialog) {
    std::wstring longest;
    EnumChildWindows(dialog, KeepLongerStaticText, reinterpret_cast<LPARAM>(&longest));
    return longest;
}

void PostKey(HWND, UINT key) {
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}

void Click(HWND dialog, int id) {
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void PostClick(HWND dialog, int id) {
    PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void SelectItem(HWND dialog, int id, int index) {
    HWND list = GetDlgItem(dialog, id);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void SetText(HWND dialog, int id, const std::wstring& text) {
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

namespace {

struct ShownControl {
    HWND window;
    RECT rect;
};

BOOL CALLBACK CollectShownControl(HWND child, LPARAM list) {
    // Its own style: the dialog itself may not be shown (tests run headless).
    if (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) {
        RECT r;
        GetWindowRect(child, &r);
        if (r.right > r.left && r.bottom > r.top)
            reinterpret_cast<std::vector<ShownControl>*>(list)->push_back({child, r});
    }
    return TRUE;
}

}  // namespace

std::string OverlappingControls(HWND dialog) {
    std::vector<ShownControl> controls;
    EnumChildWindows(dialog, CollectShownControl, reinterpret_cast<LPARAM>(&controls));
    auto name = [](HWND w) {
        std::wstring text = Text(w);
        return text.empty() ? "#" + std::to_string(GetDlgCtrlID(w)) : Narrow(text);
    };
    std::string overlaps;
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            // Only the dialog's own controls: a combo box's edit and list are its children.
            if (GetParent(controls[i].window) != dialog || GetParent(controls[j].window) != dialog)
                continue;
            RECT both;
            if (IntersectRect(&both, &controls[i].rect, &controls[j].rect))
                overlaps += name(controls[i].window) + " / " + name(controls[j].window) + "\n";
        }
    return overlaps;
}

RECT ClientRectOf(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace vexo::forms::testing
