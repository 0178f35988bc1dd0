// Number composition from any vexo.ini: the format and counter as ReadNextNumber reads them,
// composed at the clock's time and at an extreme date.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "counter.h"
#include "files.h"
#include "fuzz_check.h"
#include "number_format.h"
#include "settings.h"

namespace {

using namespace vexo;

std::string Digits(int64_t v) {
    std::string s = std::to_string(v);
    return s[0] == '-' ? s.substr(1) : s;
}

void CheckNumber(const NumberFormat& f, int64_t counter, const std::string& number) {
    // The counter's own digits always stand in full; the padding never passes 255.
    std::string count = PadNumber(counter, std::min(f.Width, kMaxCounterTextLength));
    FUZZ_CHECK(count.size() <= std::max<size_t>(kMaxCounterTextLength, Digits(counter).size() + 1));
    FUZZ_CHECK(count.size() >= Digits(counter).size());
    FUZZ_CHECK(count.substr(count.size() - Digits(counter).size()) == Digits(counter));
    if (f.Width <= kMaxCounterTextLength && counter >= 0)
        FUZZ_CHECK(count.size() ==
                   std::max<size_t>(std::max<int64_t>(f.Width, 0), Digits(counter).size()));
    // Texts and the counter stand where the format says; the date part is at most 9 characters.
    size_t fixed = f.TextBefore.size() + f.TextAfter.size() + count.size();
    FUZZ_CHECK(number.size() >= fixed && number.size() <= fixed + 9);
    if (f.LeadingText) {
        FUZZ_CHECK(number.compare(0, count.size(), count) == 0);
        FUZZ_CHECK(number.compare(count.size(), f.TextBefore.size(), f.TextBefore) == 0);
    } else {
        FUZZ_CHECK(number.compare(number.size() - count.size(), count.size(), count) == 0);
        FUZZ_CHECK(number.compare(0, f.TextBefore.size(), f.TextBefore) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Settings s{IniFile(FromAnsi(bytes))};
    NumberFormat f = ReadNumberFormat(s);
    int32_t counter = ReadCounterValue(s);

    CheckNumber(f, counter, ComposeNumber(f, counter));
    CheckNumber(f, counter, ComposeNumber(f, counter, {1601, 1, 1, 0, 0, 0}));
    CheckNumber(f, counter, ComposeNumber(f, counter, {30827, 12, 31, 23, 59, 59}));
    // The preview widens the counter; the next counter and its extremes compose as well.
    CheckNumber(f, int64_t{counter} + 1, ComposeNumber(f, int64_t{counter} + 1));
    CheckNumber(f, INT64_MIN, ComposeNumber(f, INT64_MIN));
    CheckNumber(f, INT64_MAX, ComposeNumber(f, INT64_MAX));
    return 0;
}
