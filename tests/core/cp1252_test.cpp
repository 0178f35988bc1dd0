#include "cp1252.h"

#include <gtest/gtest.h>

namespace vexo {
namespace {

TEST(Cp1252, RoundTripsGermanTextAndTheEuroSign) {
    const std::string utf8 = "Schrägstrich Zähler ß € „x“ Ä";
    std::string ansi = Utf8ToCp1252(utf8);
    EXPECT_EQ(ansi, "Schr\xE4gstrich Z\xE4hler \xDF \x80 \x84x\x93 \xC4");
    EXPECT_EQ(Cp1252ToUtf8(ansi), utf8);
}

TEST(Cp1252, ReplacesWhatTheCodePageLacks) {
    EXPECT_EQ(Utf8ToCp1252("a\xE2\x82\xBD"
                           "b"),
              "a?b");  // rouble sign
    EXPECT_EQ(Utf8ToCp1252("a\xFF"
                           "b"),
              "a?b");  // malformed UTF-8
}

TEST(Cp1252, MalformedUtf8NeverBecomesAsciiItDidNotHold) {
    // Decoded by value, these would smuggle a quote, NUL, semicolon or line break into a file.
    struct Case {
        const char* utf8;
        const char* ansi;
    } cases[] = {
        {"\xC0\xA2", "??"},                    // overlong quote
        {"\xC0\x80", "??"},                    // overlong NUL
        {"\xE0\x80\xBB", "???"},               // overlong semicolon, three bytes
        {"\xF0\x80\x80\x8A", "????"},          // overlong line feed, four bytes
        {"\xED\xA0\x80", "???"},               // surrogate
        {"\xF4\x90\x80\x80", "????"},          // beyond U+10FFFF
        {"\xFC\x80\x80\x80", "????"},          // no such lead byte
        {"\xC3\xA4\xE2\x82\xAC", "\xE4\x80"},  // well-formed stays
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.ansi) << c.utf8;
}

}  // namespace
}  // namespace vexo
