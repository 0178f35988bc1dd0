#pragma once

// The ribbon tab "Ostrak Vexo" as customUI XML. Portable, so that the XML can be checked
// against Office's schema on any build machine.
#include <string>
#include <string_view>

#include "commands.h"

namespace vexo::office {

// The ribbon's buttons, from the command table.
using vexo::RibbonButtonSpec;
inline constexpr auto kRibbonButtons = RibbonButtons();

// Names of the callbacks in the XML; Office calls them by name through IDispatch.
inline constexpr wchar_t kOnLoad[] = L"OnRibbonLoad";
inline constexpr wchar_t kLoadImage[] = L"LoadRibbonImage";
inline constexpr wchar_t kGetEnabled[] = L"GetRibbonEnabled";
inline constexpr wchar_t kOnAction[] = L"OnRibbonAction";

// The ribbons that show the tab.
bool IsVexoRibbon(std::wstring_view ribbon_id);

// The customUI document (UTF-8) of the tab.
std::string RibbonXml();

// The button with control id `id`; nullptr when there is none.
const RibbonButtonSpec* FindRibbonButton(std::string_view id);
// The button whose picture loadImage asks for by `image`; nullptr when there is none.
const RibbonButtonSpec* FindRibbonImage(std::string_view image);
const RibbonButtonSpec* FindRibbonButton(int group, int button);

}  // namespace vexo::office
