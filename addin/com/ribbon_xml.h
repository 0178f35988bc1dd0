#pragma once

// The ribbon tab "Ostrak Vexo" as customUI XML. Portable, so that the XML can be checked
// against Office's schema on any build machine.
#include <string>
#include <string_view>
#include <vector>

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

// The customUI document (UTF-8) of the tab. With more `ranges` (active, "Standard" first)
// than one, a command that issues from a range is a split button: its own button as the main
// part, then a menu with one button per range (RangeItemId); with one or none, the tab is as
// it always was.
std::string RibbonXml(const std::vector<std::string>& ranges = {});

// The id of the menu entry for range `index` of the button `button_id`, and back: the range's
// index when `id` is such an entry of a button, -1 when it is none.
std::string RangeItemId(std::string_view button_id, int index);
int RangeOfItemId(std::string_view id, const RibbonButtonSpec** button);

// The button with control id `id`; nullptr when there is none.
const RibbonButtonSpec* FindRibbonButton(std::string_view id);
// The button whose picture loadImage asks for by `image`; nullptr when there is none.
const RibbonButtonSpec* FindRibbonImage(std::string_view image);
const RibbonButtonSpec* FindRibbonButton(int group, int button);

}  // namespace vexo::office
