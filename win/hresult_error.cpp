#include "hresult_error.h"

#include <oleauto.h>

#include <new>

#include "com_ptr.h"
#include "wide_text.h"

namespace vexo::win32 {

std::string HexCode(HRESULT code) {
    char text[16];
    wsprintfA(text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

void Check(HRESULT hr, const char* what) {
    if (FAILED(hr))
        throw ComError(hr, std::string(what) + " ist fehlgeschlagen (Fehler " + HexCode(hr) + ")");
}

void CheckStatus(LSTATUS status, const char* what) {
    if (status != ERROR_SUCCESS) Check(HRESULT_FROM_WIN32(status), what);
}

void CheckLastError(BOOL succeeded, const char* what) {
    if (!succeeded) CheckStatus(static_cast<LSTATUS>(GetLastError()), what);
}

void SetComErrorInfo(const ErrorSource& source, const std::wstring& description) noexcept {
    ComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.Put()))) return;
    create->SetGUID(*source.iid);
    create->SetSource(const_cast<LPOLESTR>(source.prog_id));
    create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
    create->SetHelpContext(0);
    if (auto info = create.As<IErrorInfo>(IID_IErrorInfo)) SetErrorInfo(0, info.Get());
}

HRESULT ReportCurrentException(const ErrorSource& source) noexcept {
    HRESULT hr = E_UNEXPECTED;
    std::wstring description;
    try {
        try {
            throw;
        } catch (const ComError& e) {
            if (e.code() < 0) hr = e.code();
            description = Wide(e.what());
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
            description = L"Nicht gen\u00fcgend Arbeitsspeicher";
        } catch (const std::exception& e) {
            description = Wide(e.what());
        } catch (...) {
            description = L"Unerwarteter Fehler in Vexo";
        }
    } catch (...) {
        // Building the description failed (no memory): the code alone must do.
        return hr;
    }
    SetComErrorInfo(source, description);
    return hr;
}

}  // namespace vexo::win32
