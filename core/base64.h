#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// Base64 with the standard alphabet and '=' padding (RFC 4648, section 4), no line breaks.
std::string Base64Encode(std::string_view bytes);
// Strict: whole quanta, padding only at the end, no other character (no blank, no line end);
// nullopt for any other text.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace vexo
