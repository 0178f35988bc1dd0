#include "base64.h"

#include <cstdint>
#include <cstring>

namespace vexo {
namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    size_t end = text.find_last_not_of('=');
    end = end == std::string_view::npos ? 0 : end + 1;
    if (text.size() % 4 != 0 || text.size() - end > 2) return std::nullopt;
    std::string out;
    out.reserve(end / 4 * 3 + 2);
    uint32_t n = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        // strchr finds the terminating NUL too.
        const char* at = text[i] == '\0' ? nullptr : std::strchr(kDigits, text[i]);
        if (!at) return std::nullopt;
        n = (n << 6) | static_cast<uint32_t>(at - kDigits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((n >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace vexo
