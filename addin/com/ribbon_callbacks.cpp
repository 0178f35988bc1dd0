#include "ribbon_callbacks.h"

#include <string>
#include <utility>

#include "addin_module.h"
#include "dispatch.h"
#include "pictures.h"
#include "ribbon_xml.h"
#include "windows_ui_services.h"

namespace vexo::office {
namespace {

constexpr DISPID kFirstCallback = 1001;
constexpr const wchar_t* kCallbacks[] = {kOnLoad, kLoadImage, kGetEnabled, kOnAction};
enum Callback { kOnLoadId = kFirstCallback, kLoadImageId, kGetEnabledId, kOnActionId };

std::string ControlId(IDispatch* control) {
    if (!control) return {};
    if (auto typed = ComPtr<IDispatch>(control).As<IRibbonControl>(IID_IRibbonControl)) {
        Bstr id;
        if (SUCCEEDED(typed->get_Id(id.Put()))) return id.Narrow();
    }
    return Get(control, L"Id").ToText("IRibbonControl.Id");
}

Picture ImageSymbol(std::string_view name) {
    const RibbonButtonSpec* button = FindRibbonImage(name);
    return button ? button->picture : Picture::Info;
}

}  // namespace

HRESULT AddinConnection::GetCustomUI(BSTR ribbon_id, BSTR* ribbon_xml) {
    if (!ribbon_xml) return E_POINTER;
    *ribbon_xml = nullptr;
    return GuardOfficeEntry(E_FAIL, [&] {
        std::wstring_view id(ribbon_id ? ribbon_id : L"", ribbon_id ? SysStringLen(ribbon_id) : 0);
        // Other ribbons get no XML at all: an empty text would be invalid XML.
        if (IsVexoRibbon(id)) {
            TAddInModule* m = module();
            *ribbon_xml =
                Bstr::FromUtf8(RibbonXml(m ? m->MenuRanges() : std::vector<std::string>{}))
                    .Detach();
        }
        return S_OK;
    });
}

HRESULT AddinConnection::GetIdOfName(const wchar_t* name, DISPID* id) {
    if (!name || !id) return E_INVALIDARG;
    for (DISPID i = 0; i < 4; ++i) {
        if (_wcsicmp(name, kCallbacks[i]) == 0) {
            *id = kFirstCallback + i;
            return S_OK;
        }
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT AddinConnection::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO*, UINT* arg_error) {
    if (id < kOnLoadId || id > kOnActionId) return DISP_E_MEMBERNOTFOUND;
    if (HRESULT hr = CheckCall(flags, params, arg_error); FAILED(hr)) return hr;
    return GuardOfficeEntry(E_FAIL, [&] {
        RunCallback(id, params, result);
        return S_OK;
    });
}

void AddinConnection::RunCallback(DISPID id, DISPPARAMS* params, VARIANT* result) {
    Variant value;
    switch (id) {
        case kOnLoadId:
            SetRibbonUi(ObjectArgument(params, 0).As<IRibbonUI>(IID_IRibbonUI));
            return;  // a void callback leaves pVarResult alone
        case kLoadImageId: {
            const VARIANT* name = Argument(params, 0);
            Picture symbol =
                ImageSymbol(name && V_VT(name) == VT_BSTR ? BstrUtf8(V_BSTR(name)) : std::string());
            value = Variant::Object(RibbonPicture(symbol).Get());
            break;
        }
        case kGetEnabledId: {
            const RibbonButtonSpec* spec =
                FindRibbonButton(ControlId(ObjectArgument(params, 0).Get()));
            TAddInModule* m = module();
            value = Variant::Bool(spec && m && m->RibbonButtonEnabled(spec->group, spec->button));
            break;
        }
        case kOnActionId: {
            std::string control = ControlId(ObjectArgument(params, 0).Get());
            TAddInModule* m = module();
            if (!m) return;
            const RibbonButtonSpec* spec = FindRibbonButton(control);
            if (spec)
                m->RibbonButtonClick(spec->group, spec->button);
            else if (int range = RangeOfItemId(control, &spec); range >= 0)
                m->RibbonRangeClick(spec->group, spec->button, range);  // a menu entry
            return;
        }
    }
    if (result) {
        VariantInit(result);
        std::swap(*result, *value.Get());
    }
}

}  // namespace vexo::office
