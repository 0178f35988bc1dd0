#include "counter.h"

#include <limits>

#include "error.h"
#include "issue.h"
#include "platform.h"
#include "ranges.h"
#include "text.h"

namespace vexo {
static_assert(kLastCounter == std::numeric_limits<int32_t>::max());

void RefuseExhaustedCounter() {
    throw Error(
        "Der Zähler hat seinen Höchstwert 2147483647 erreicht; es kann keine weitere Nummer "
        "vergeben werden. Setzen Sie in den Einstellungen einen neuen Zählerstand.");
}

namespace {

// The stored counter, refused unless it is a whole number from 1 to the largest; absent: 1.
int32_t StrictCounter(const Settings& s) {
    return ReadStrictCounter(s, kStandardRange);
}

}  // namespace

NumberFormat ReadNumberFormat(const Settings& s) {
    NumberFormat f;
    f.Sep = s.Get(setting::kSep);
    f.Width = WidthOfPadding(s.Get(setting::kPadding));
    f.LeadingText = s.Get(setting::kLeadingText);
    f.Prefix = s.Get(setting::kPrefix);
    f.TextAfter = s.Get(setting::kTextAfter);
    f.TextBefore = s.Get(setting::kTextBefore);
    return f;
}

int32_t ReadCounterValue(const Settings& s) {
    return s.Get(setting::kCounter);
}

int32_t ReadCounterToIssue(const Settings& s) {
    int32_t counter = StrictCounter(s);
    if (counter == kLastCounter) RefuseExhaustedCounter();
    return counter;
}

std::string ReadNextNumber() {
    Settings s = Settings::Load();
    return ComposeNumber(ReadNumberFormat(s), StrictCounter(s));
}

std::string ReadNumberToIssue() {
    Settings s = Settings::Load();
    return ComposeNumber(ReadNumberFormat(s), ReadCounterToIssue(s));
}

void CommitCounter() {
    UpdateSettings([](Settings& s) {
        int32_t c = ReadCounterToIssue(s);
        if (c == kLastCounter) RefuseExhaustedCounter();
        s.Set(setting::kCounter, int64_t{c} + 1);
    });
}

bool ValidateCounterText(const std::string& text, int32_t& value) {
    int64_t v = 0;
    bool valid = !text.empty() && text.size() <= 8;
    for (char c : text) {
        valid = valid && c >= '0' && c <= '9';
        if (valid) v = v * 10 + (c - '0');
    }
    if (valid && v >= 1 && v <= kMaxEnteredCounter) {
        value = static_cast<int32_t>(v);
        return true;
    }
    CurrentPlatform().ShowMessage(text + " ist keine gültige Ganzzahl. Geben Sie im Feld \r\n" +
                                      "\"Nächster Zähler\" eine Zahl von 1 bis 99.999.999 ein.",
                                  MessageKind::Error);
    return false;
}

std::string DrawNumber(const std::string& application) {
    PendingIssue issue;
    issue.Complete(application);
    return issue.number();
}

}  // namespace vexo
