// The date pass: every "${dt:format}", "${dt+n:format}" and "${dt-n:format}" in a text becomes the
// current local date and time, shifted by n days and written in the format.
#pragma once

#include "dates/DateFormat.h"
#include "os/Services.h"
#include "util/PlaceholderScan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the date pass writes with: the clock it reads (the system's in the program, a fixed one in
// tests) and the locale it writes in. Both are held by reference: whoever makes the context keeps them
// alive.
struct TDateContext {
    const Os::ClockService& Clock;
    DateFormatLocale Locale;
};

// The leftmost date placeholder at or after `from`: group 1 is the sign and digits of the offset (or
// empty), group 2 the format.
std::optional<PlaceholderMatch> FindDatePlaceholder(std::string_view text, std::size_t from);

// True when the text may hold a date placeholder; a text without one needs no date pass.
bool MayHoldDatePlaceholder(std::string_view text);

// A sign and digits as a 32-bit number of days; raises EConvertError when it does not fit.
std::int32_t DayOffset(std::string_view signAndDigits);

// Told of each placeholder (as it stands in the text, and where) that became the error text.
using DateErrorHandler = std::function<void(std::string_view placeholder, std::size_t position)>;

// Appends the text to `out` with every date placeholder replaced; the clock is read once per
// placeholder. A placeholder whose offset is no 32-bit number becomes an error text in place, and
// `onError`, when given, hears of it.
void ExpandDatePlaceholders(std::string_view text, std::string& out, const TDateContext& dates,
                            const DateErrorHandler& onError = nullptr);
