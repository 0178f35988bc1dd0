#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "wide_text.h"

namespace vexo::forms::testing {

using Step = std::function<void(HWND dialog)>;

// Runs `show`, which shows a modal dialog, and performs `steps` on the dialog from its modal
// loop, one per timer tick, so that messages posted by one step (keys) are handled before the
// next. After the last step the dialog must have closed; if it has not, that is a failure and
// the dialog is ended. Returns false when no dialog with `caption` appeared.
bool DriveDialog(const std::wstring& caption, const std::function<void()>& show,
                 std::vector<Step> steps);

// One step of a run through several dialogs: performed once on the shown, enabled dialog with
// this caption (a dialog under a nested one waits until that closes).
struct DialogStep {
    std::wstring caption;
    Step step;
};

// Runs `show` and performs `steps` in order, each on its own dialog, one per timer tick; for
// dialogs that open others (a button's nested dialog, a dialog shown again). After the last
// step every dialog must have closed. False when a step's dialog never appeared.
bool DriveDialogs(const std::function<void()>& show, std::vector<DialogStep> steps);

std::wstring Text(HWND window);
using win32::Narrow;  // UTF-8, for failure messages
std::wstring ItemText(HWND dialog, int id);
// The longest text of the static controls in `dialog`: the message of a message box.
std::wstring LongestStaticText(HWND dialog);
// A press of a key as the keyboard would send it to the focused control.
void PostKey(HWND dialog, UINT key);
void Click(HWND dialog, int id);      // BM_CLICK
void PostClick(HWND dialog, int id);  // BM_CLICK posted: a nested dialog it opens is driven next
void SelectItem(HWND dialog, int id, int index);              // CB_SETCURSEL and CBN_SELCHANGE
void SetText(HWND dialog, int id, const std::wstring& text);  // WM_SETTEXT (EN_CHANGE follows)
RECT ClientRectOf(HWND dialog, int id);                       // in the dialog's client coordinates
// The visible controls of `dialog` whose rectangles overlap, one "A / B" line per pair (their
// texts or ids); empty when none do.
std::string OverlappingControls(HWND dialog);

}  // namespace vexo::forms::testing
