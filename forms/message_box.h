#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

// Message boxes whose buttons are German on Windows of any language: a plain message box
// labels its buttons in the language of Windows.
namespace vexo::forms {

struct BoxButton {
    int id;               // what AskQuestion returns when it is chosen
    const wchar_t* text;  // with "&" before the access key
};

// A warning question over `owner` (may be null) with `buttons` in this order, the first one
// the default. Returns the id of the chosen button; Escape and the close box give IDCANCEL.
// It is a task dialog; where Windows has none, a message box of `message_box_style` (buttons
// with the same ids, and the icon) stands in.
int AskQuestion(HWND owner, const wchar_t* caption, const std::wstring& text,
                std::initializer_list<BoxButton> buttons, UINT message_box_style);

// An error box with caption "Fehler" and an OK button.
void ShowErrorMessage(HWND owner, const std::wstring& text);

}  // namespace vexo::forms
