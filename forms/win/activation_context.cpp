#include "activation_context.h"

#include "dialog.h"
#include "module_path.h"

namespace vexo::forms {

ActivationContext::ActivationContext() {
    std::wstring path = win32::ThisModulePath();
    if (path.empty()) return;
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    context.lpSource = path.c_str();
    context.hModule = ModuleInstance();
    context.lpResourceName = MAKEINTRESOURCEW(2);
    handle_ = CreateActCtxW(&context);
    if (handle_ != INVALID_HANDLE_VALUE && !ActivateActCtx(handle_, &cookie_)) cookie_ = 0;
}

ActivationContext::~ActivationContext() {
    if (cookie_) DeactivateActCtx(0, cookie_);
    if (handle_ != INVALID_HANDLE_VALUE) ReleaseActCtx(handle_);
}

}  // namespace vexo::forms
