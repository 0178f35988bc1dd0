#pragma once

// The guards of the boundaries that no C++ exception may cross, one per kind. Each runs the
// body and turns whatever it throws into what the caller on the other side understands.
#include <windows.h>

#include <exception>
#include <string>

#include "error.h"
#include "hresult_error.h"

namespace vexo::win32 {

// A COM method called by a client (the automation object, the class factory, registration):
// the exception becomes an HRESULT and the thread's error object, as automation reads them.
template <class Body>
HRESULT GuardComMethod(const ErrorSource& source, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return ReportCurrentException(source);
    }
}

// A window or dialog procedure: `on_failure` (noexcept) gets the exception and gives the
// procedure's result, e.g. after keeping the exception for the code that showed the window.
template <class Body, class OnFailure>
auto GuardWindowProc(Body&& body, OnFailure&& on_failure) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        return on_failure(std::current_exception());
    }
}

// An entry point of the add-in that Office calls (connection, ribbon callbacks): the
// exception's message goes to `error_box`, and Office gets `on_failure`.
using ErrorBox = void (*)(const std::string& message) noexcept;
template <class Body>
HRESULT GuardModuleEntry(HRESULT on_failure, ErrorBox error_box, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        error_box(MessageOf(std::current_exception()));
        return on_failure;
    }
}

}  // namespace vexo::win32
