#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexo {

// SHA-256 (FIPS 180-4), portable. Feed bytes in any pieces, then take the digest once.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    void Update(std::string_view bytes);
    // Pads and returns the digest; the object is spent afterwards.
    Digest Finish();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes fed so far
};

// The digest as 64 lowercase hex digits.
std::string ToHex(const Sha256::Digest& digest);
// SHA-256 of `bytes` as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace vexo
