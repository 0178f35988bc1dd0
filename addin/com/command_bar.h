#pragma once

// The command bar "Ostrak Vexo" of hosts with classic menus and toolbars.
#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "com_types.h"
#include "commands.h"
#include "event_sink.h"
#include "pictures.h"

namespace vexo::office {

inline constexpr wchar_t kBarName[] = L"Ostrak Vexo";

// The buttons in their order, from the command table.
using vexo::BarButtonSpec;
inline constexpr auto kBarButtons = BarButtons();
inline constexpr int kBarButtonTotal = static_cast<int>(std::size(kBarButtons));

class OfficeCommandBar {
public:
    using ClickHandler = std::function<void(int index)>;
    using StateOf = std::function<bool(int index)>;
    using RangeClickHandler = std::function<void(int index, int range)>;

    // Finds the bar of an earlier start (and its buttons by Tag) or adds what is missing,
    // applies every setting with the states given, and listens to each button's Click. With
    // more `ranges` than "Standard", a button that issues from a range is a pop-up with one
    // entry per range instead, whose Click reports the entry's index in `ranges`.
    OfficeCommandBar(IDispatch* application, const StateOf& enabled, const StateOf& visible,
                     ClickHandler on_click, const std::vector<std::string>& ranges = {},
                     RangeClickHandler on_range_click = {});
    ~OfficeCommandBar();  // stops listening; the bar stays in the host for the next start
    OfficeCommandBar(const OfficeCommandBar&) = delete;
    OfficeCommandBar& operator=(const OfficeCommandBar&) = delete;

    // Writes the button's Enabled and Visible where they differ from what was last written.
    void Show(int index, bool enabled, bool visible);
    // Removes the bar from the host (the user unloaded the add-in).
    void Delete();

private:
    // The control for button `index` of the type wanted, the one of an earlier start reused
    // when its type fits.
    ComPtr<IDispatch> Control(IDispatch* controls, int index, long type);
    void AddEntries(IDispatch* popup, int index, const std::vector<std::string>& ranges);

    ComPtr<IDispatch> bar_;
    std::array<ComPtr<IDispatch>, kBarButtonTotal> buttons_;
    std::array<std::unique_ptr<EventConnection>, kBarButtonTotal> clicks_;
    std::array<bool, kBarButtonTotal> enabled_{}, visible_{};  // as last written
    ClickHandler on_click_;
    RangeClickHandler on_range_click_;
    std::vector<ComPtr<IDispatch>> entries_;  // of the pop-ups
    std::vector<std::unique_ptr<EventConnection>> entry_clicks_;
};

}  // namespace vexo::office
