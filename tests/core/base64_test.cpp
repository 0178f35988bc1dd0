#include "base64.h"

#include <gtest/gtest.h>

#include <string>

namespace vexo {
namespace {

// RFC 4648, section 10, and every byte value once (the alphabet's last two digits, '+' and '/',
// and bytes above 127 that a signed char would carry wrongly).
TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    std::string all_bytes;
    for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
    const struct {
        std::string bytes;
        std::string text;
    } kVectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("\0\0", 2), "AAA="},
    };
    for (const auto& v : kVectors) {
        EXPECT_EQ(Base64Encode(v.bytes), v.text);
        EXPECT_EQ(Base64Decode(v.text), v.bytes) << v.text;
    }
    EXPECT_EQ(Base64Decode(Base64Encode(all_bytes)), all_bytes);
}

TEST(Base64, RefusesTextThatIsNoBase64) {
    const char* kBad[] = {
        "Zg",         // quantum not complete
        "Zg=",        // padding short of the quantum
        "Z===",       // three padding characters
        "====",       // padding only
        "Zg==Zg==",   // padding inside
        "Zm=v",       // padding before a digit
        "Zm9v\nZm9",  // line end
        "Zm 9",       // blank
        "Zm9-",       // URL-safe alphabet
        "Zm9_",
        "Zm9\xc3",  // a byte beyond ASCII
    };
    for (const char* text : kBad) EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
    EXPECT_EQ(Base64Decode(std::string("Zm\0v", 4)), std::nullopt) << "NUL";
}

}  // namespace
}  // namespace vexo
