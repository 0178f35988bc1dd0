// The file boundary's code page 1252 conversions: every byte survives the trip through UTF-8,
// and UTF-8 of any shape turns into 1252 without inventing ASCII that was not there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cp1252.h"
#include "fuzz_check.h"
#include "text.h"

namespace {

using namespace vexo;

size_t Count(std::string_view s, char c) {
    size_t n = 0;
    for (char x : s) n += x == c;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // As 1252 file bytes: read and written back unchanged.
    std::string utf8 = Cp1252ToUtf8(bytes);
    FUZZ_CHECK(Utf8ToCp1252(utf8) == bytes);
    FUZZ_CHECK(Utf8Prefix(utf8, size).size() == utf8.size());
    if (size > 0) FUZZ_CHECK(Utf8Prefix(utf8, size - 1).size() < utf8.size());

    // As UTF-8 from elsewhere: one byte or '?' per character, and a quote, semicolon, line break
    // or NUL in the result only where the input had one.
    std::string ansi = Utf8ToCp1252(bytes);
    FUZZ_CHECK(ansi.size() <= bytes.size());
    for (char c : {'"', ';', '\r', '\n', '\0', '=', '[', ']'})
        FUZZ_CHECK(Count(ansi, c) == Count(bytes, c));
    FUZZ_CHECK(Utf8ToCp1252(Cp1252ToUtf8(ansi)) == ansi);

    std::string quoted = Quote(bytes);
    FUZZ_CHECK(quoted.size() == bytes.size() + 2 + Count(bytes, '"'));
    return 0;
}
