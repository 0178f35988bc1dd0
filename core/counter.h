#pragma once

#include <cstdint>
#include <string>

#include "number_format.h"
#include "settings.h"

namespace vexo {

// The number format as stored (defaults: no texts, no date part, 4 digits, counter last).
NumberFormat ReadNumberFormat(const Settings& settings);
// The counter of the next number (default 1).
int32_t ReadCounterValue(const Settings& settings);

// The counter as an issue reads it: 1 when the key is absent, else it must be a whole number
// from 1 to 2,147,483,646; anything else (a typo, empty, 0, negative, beyond 32 bits) throws
// vexo::Error naming the value rather than read as 1 and issue numbers again. The largest
// value is refused as used up.
int32_t ReadCounterToIssue(const Settings& settings);

inline constexpr int32_t kLastCounter = 2147483647;
[[noreturn]] void RefuseExhaustedCounter();

// The number that the next issue will carry. Changes nothing. Refuses a counter that
// ReadCounterToIssue refuses, except the largest one, which is still shown.
std::string ReadNextNumber();

// The next number for an issue that is about to place it: as ReadNextNumber, but refused
// (vexo::Error) when the counter cannot advance past it. Call under a DataLock.
std::string ReadNumberToIssue();

// Advances the stored counter by one, re-reading it first. Refuses at the largest counter.
void CommitCounter();

// Counter text typed by the user: true and the value for a whole number from 1 to
// 99,999,999; false after an error message otherwise, `value` unchanged.
bool ValidateCounterText(const std::string& text, int32_t& value);

inline constexpr int32_t kMaxEnteredCounter = 99999999;
inline constexpr int32_t kDefaultPadding = 3;  // without a stored Padding: 4 counter digits

// One whole issue without a document, as macros draw numbers (a PendingIssue completed at
// once): under the data lock, compose, check, record, commit and log with `application`.
// Returns the number issued; on failure nothing has changed, or the message says what was
// used up.
std::string DrawNumber(const std::string& application);

}  // namespace vexo
