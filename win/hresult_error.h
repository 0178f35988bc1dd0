#pragma once

// The one error of a failed COM or Win32 call: its HRESULT and a German message.
#include <windows.h>

#include <string>

#include "error.h"

namespace vexo::win32 {

class ComError : public Error {
public:
    ComError(HRESULT code, const std::string& message) : Error(message), code_(code) {}
    HRESULT code() const { return code_; }

private:
    HRESULT code_;
};

// "0x8007000E": the code as messages show it.
std::string HexCode(HRESULT code);

// The check family: each throws ComError when the call failed, `what` naming the call in the
// message ("<what> ist fehlgeschlagen (Fehler 0x...)").
void Check(HRESULT hr, const char* what);
void CheckStatus(LSTATUS status, const char* what);  // registry calls return these
void CheckLastError(BOOL succeeded, const char* what);

// Who raises the error objects that automation clients read: an interface and a ProgID.
struct ErrorSource {
    const IID* iid;
    const wchar_t* prog_id;
};

// Sets the calling thread's error object to `description` from `source`.
void SetComErrorInfo(const ErrorSource& source, const std::wstring& description) noexcept;

// The HRESULT for the exception in flight, with the error object set: a ComError's own
// negative code, E_OUTOFMEMORY, else E_UNEXPECTED. Call only from a catch handler.
HRESULT ReportCurrentException(const ErrorSource& source) noexcept;

}  // namespace vexo::win32
