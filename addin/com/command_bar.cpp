#include "command_bar.h"

#include "dispatch.h"
#include "office_interfaces.h"

namespace vexo::office {
namespace {

constexpr long msoBarFloating = 4;
constexpr long msoBarNoCustomize = 1;
constexpr long msoControlButton = 1;
constexpr long msoControlPopup = 10;
constexpr long msoButtonCaption = 2;

ComPtr<IDispatch> FindBar(IDispatch* bars) {
    long count = Get(bars, L"Count").ToInt("CommandBars.Count");
    for (long i = 1; i <= count; ++i) {
        ComPtr<IDispatch> bar = Get(bars, L"Item", {Variant::Int(i)}).ToObject();
        if (bar && Get(bar.Get(), L"Name").ToText("CommandBar.Name") == Narrow(kBarName))
            return bar;
    }
    return {};
}

void SetPicture(IDispatch* button, Picture symbol) {
    // Office 2000 has no Picture and Mask; the button then shows its caption alone.
    try {
        Put(button, L"Picture", Variant::Object(ButtonPicture(symbol).Get()));
        Put(button, L"Mask", Variant::Object(ButtonMask(symbol).Get()));
    } catch (const Error&) {
    }
}

}  // namespace

OfficeCommandBar::OfficeCommandBar(IDispatch* application, const StateOf& enabled,
                                   const StateOf& visible, ClickHandler on_click,
                                   const std::vector<std::string>& ranges,
                                   RangeClickHandler on_range_click)
    : on_click_(std::move(on_click)), on_range_click_(std::move(on_range_click)) {
    ComPtr<IDispatch> bars = GetObject(application, L"CommandBars");
    bar_ = FindBar(bars.Get());
    if (!bar_) {
        bar_ = Call(bars.Get(), L"Add",
                    {Variant::Text(Narrow(kBarName)), Variant::Int(msoBarFloating),
                     Variant::Missing(), Variant::Bool(false)})
                   .ToObject();
        if (!bar_) throw Error("Die Symbolleiste \"Ostrak Vexo\" konnte nicht angelegt werden.");
    }
    ComPtr<IDispatch> controls = GetObject(bar_.Get(), L"Controls");
    for (int i = 0; i < kBarButtonTotal; ++i) {
        const BarButtonSpec& spec = kBarButtons[i];
        bool popup = IsPerRangeBarButton(i) && ranges.size() > 1 && on_range_click_;
        ComPtr<IDispatch> button =
            Control(controls.Get(), i, popup ? msoControlPopup : msoControlButton);
        // A pop-up has neither style nor picture: its caption opens the entries.
        if (!popup) Put(button.Get(), L"Style", Variant::Int(spec.style));
        Put(button.Get(), L"Caption", Variant::Text(Narrow(spec.caption)));
        Put(button.Get(), L"TooltipText", Variant::Text(Narrow(spec.tooltip)));
        Put(button.Get(), L"DescriptionText", Variant::Text(Narrow(spec.description)));
        Put(button.Get(), L"Tag", Variant::Text(Narrow(spec.tag)));
        Put(button.Get(), L"BeginGroup", Variant::Bool(spec.begin_group));
        Put(button.Get(), L"Visible", Variant::Bool(visible_[i] = visible(i)));
        Put(button.Get(), L"Enabled", Variant::Bool(enabled_[i] = enabled(i)));
        if (popup) {
            AddEntries(button.Get(), i, ranges);
        } else {
            SetPicture(button.Get(), spec.picture);
            clicks_[i] = std::make_unique<EventConnection>(
                button.Get(), DIID_CommandBarButtonEvents, [this, i](DISPID event, DISPPARAMS*) {
                    if (event == dispid::kButtonClick) on_click_(i);
                });
        }
        buttons_[i] = std::move(button);
    }
    Put(bar_.Get(), L"Visible", Variant::Bool(true));
    Put(bar_.Get(), L"Enabled", Variant::Bool(true));
    Put(bar_.Get(), L"Protection", Variant::Int(msoBarNoCustomize));
}

ComPtr<IDispatch> OfficeCommandBar::Control(IDispatch* controls, int index, long type) {
    ComPtr<IDispatch> control = Call(bar_.Get(), L"FindControl",
                                     {Variant::Missing(), Variant::Missing(),
                                      Variant::Text(Narrow(kBarButtons[index].tag))})
                                    .ToObject();
    // The ranges changed since the bar was made: the control of the other type goes, and
    // the new one takes its place.
    Variant before = Variant::Missing();
    if (control && Get(control.Get(), L"Type").ToInt("CommandBarControl.Type") != type) {
        Call(control.Get(), L"Delete");
        control.Reset();
        if (index < Get(controls, L"Count").ToInt("CommandBarControls.Count"))
            before = Variant::Int(index + 1);
    }
    if (!control) {
        control = Call(controls, L"Add",
                       {Variant::Int(type), Variant::Missing(), Variant::Missing(), before,
                        Variant::Bool(false)})
                      .ToObject();
        if (!control) throw Error("Die Schaltfläche konnte nicht angelegt werden.");
    }
    return control;
}

void OfficeCommandBar::AddEntries(IDispatch* popup, int index,
                                  const std::vector<std::string>& ranges) {
    // The entries of an earlier start name the ranges of then: made anew.
    ComPtr<IDispatch> entries = GetObject(popup, L"Controls");
    for (long n = Get(entries.Get(), L"Count").ToInt("CommandBarControls.Count"); n >= 1; --n)
        Call(Get(entries.Get(), L"Item", {Variant::Int(n)}).ToObject().Get(), L"Delete");
    for (int r = 0; r < static_cast<int>(ranges.size()); ++r) {
        ComPtr<IDispatch> entry =
            Call(entries.Get(), L"Add",
                 {Variant::Int(msoControlButton), Variant::Missing(), Variant::Missing(),
                  Variant::Missing(), Variant::Bool(false)})
                .ToObject();
        if (!entry) throw Error("Die Schaltfläche konnte nicht angelegt werden.");
        Put(entry.Get(), L"Style", Variant::Int(msoButtonCaption));
        Put(entry.Get(), L"Caption", Variant::Text(ranges[r]));
        entry_clicks_.push_back(std::make_unique<EventConnection>(
            entry.Get(), DIID_CommandBarButtonEvents, [this, index, r](DISPID event, DISPPARAMS*) {
                if (event == dispid::kButtonClick) on_range_click_(index, r);
            }));
        entries_.push_back(std::move(entry));
    }
}

OfficeCommandBar::~OfficeCommandBar() = default;

void OfficeCommandBar::Show(int index, bool enabled, bool visible) {
    if (index < 0 || index >= kBarButtonTotal || !buttons_[index]) return;
    if (enabled_[index] != enabled)
        Put(buttons_[index].Get(), L"Enabled", Variant::Bool(enabled_[index] = enabled));
    if (visible_[index] != visible)
        Put(buttons_[index].Get(), L"Visible", Variant::Bool(visible_[index] = visible));
}

void OfficeCommandBar::Delete() {
    entry_clicks_.clear();
    entries_.clear();
    for (auto& click : clicks_) click.reset();
    for (auto& button : buttons_) button.Reset();
    Call(bar_.Get(), L"Delete");
    bar_.Reset();
}

}  // namespace vexo::office
