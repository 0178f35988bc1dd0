#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace vexo {

// A failure with a German message for the user (UTF-8). Commands let it pass to the
// boundary that reports it: the add-in's error box, a COM error object, the tool's stderr.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message of a failure for the user: a std::exception's text, else "Unbekannter Fehler".
std::string MessageOf(std::exception_ptr failure) noexcept;

// The settings file could not be written; the message names its path.
class SettingsWriteError : public Error {
public:
    explicit SettingsWriteError(const std::string& path);
};

}  // namespace vexo
