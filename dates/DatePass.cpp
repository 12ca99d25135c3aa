/*
 * Finds date placeholders in a text and puts the current local time, shifted and formatted, in
 * their place. FindDatePlaceholder supplies the matches to the scanner; for each one
 * ExpandDatePlaceholders parses the offset, reads the clock, shifts the value and formats it. An
 * exception raised along that path is caught per match, so one bad placeholder does not stop the
 * others.
 */
#include "dates/DatePass.h"

#include "dates/Calendar.h"
#include "dates/DateFormat.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

#include <limits>

namespace {

constexpr std::string_view DatePlaceholderStart = "${dt";

// The format after ":" at `colon` runs to the first brace and must end at "}"; gives the position
// of that "}".
std::optional<std::size_t> FormatEnd(std::string_view text, std::size_t colon) {
    if (colon >= text.size() || text[colon] != ':')
        return std::nullopt;
    // A "{" before the closing brace rules the placeholder out, while an empty format, as in
    // "${dt:}", is accepted.
    const std::size_t brace = text.find_first_of("{}", colon + 1);
    if (brace == std::string_view::npos || text[brace] != '}')
        return std::nullopt;
    return brace;
}

// The placeholder that starts with "${dt" at `start`, if the rest of it is there.
std::optional<PlaceholderMatch> DatePlaceholderAt(std::string_view text, std::size_t start) {
    const std::size_t afterDt = start + DatePlaceholderStart.size();
    std::size_t colon = afterDt; // no offset
    std::optional<std::size_t> close = FormatEnd(text, colon);
    if (!close && afterDt < text.size() && (text[afterDt] == '+' || text[afterDt] == '-')) {
        colon = afterDt + 1;
        while (colon < text.size() && IsAsciiDigit(text[colon]))
            ++colon;
        // At least one digit must follow the sign, so "${dt+:d}" is no placeholder and DayOffset
        // gets a number to read.
        if (colon > afterDt + 1)
            close = FormatEnd(text, colon);
    }
    if (!close)
        return std::nullopt;
    // For "${dt+3:yyyy}" at 0, afterDt is 4, colon 6 and *close 11: the length is 12, group 1 "+3"
    // and group 2 the four characters from 7.
    PlaceholderMatch match;
    match.start = start;
    match.length = *close + 1 - start;
    match.group1 = text.substr(afterDt, colon - afterDt);
    match.group2 = text.substr(colon + 1, *close - colon - 1);
    return match;
}

std::string ErrorText(std::string_view offset) {
    return "Numeric format error: \"" + std::string(offset) + "\" is not a number";
}

DateTimeValue CurrentTime(const Os::ClockService& clock) {
    // One reading supplies both date and time, so midnight cannot fall between the two.
    const Os::LocalTime now = clock.LocalTimeNow();
    return DateFromParts(now.year, now.month, now.day) +
           TimeFromParts(now.hour, now.minute, now.second, now.millisecond);
}

} // namespace

bool MayHoldDatePlaceholder(std::string_view text) {
    return text.find(DatePlaceholderStart) != std::string_view::npos;
}

std::optional<PlaceholderMatch> FindDatePlaceholder(std::string_view text, std::size_t from) {
    // A start that fails is passed by one character only, so in "${dt${dt:d}" the second start, at
    // 4, is still found.
    for (std::size_t start = text.find(DatePlaceholderStart, from); start != std::string_view::npos;
         start = text.find(DatePlaceholderStart, start + 1)) {
        if (std::optional<PlaceholderMatch> match = DatePlaceholderAt(text, start))
            return match;
    }
    return std::nullopt;
}

// The first character must be the sign: it is dropped without being read as a digit, and the rest
// must be digits.
std::int32_t DayOffset(std::string_view signAndDigits) {
    const bool negative = signAndDigits.starts_with('-');
    // A negative offset may reach one further than a positive one.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    for (const char digit : signAndDigits.substr(1)) {
        // Checking after each digit keeps the magnitude far below the 64-bit limit, however long
        // the number is.
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit - '0');
        if (magnitude > limit)
            throw EConvertError("\"" + std::string(signAndDigits) + "\" is not a valid integer value");
    }
    // Negated in 64 bits, because 2147483648 has no positive 32-bit form.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

void ExpandDatePlaceholders(std::string_view text, std::string& out, const TDateContext& dates,
                            const DateErrorHandler& onError) {
    ScanPlaceholders(text, out, FindDatePlaceholder, [&](const PlaceholderMatch& match, std::string& to) {
        try {
            // The offset is parsed before the clock is read, and the text is complete before it is
            // appended, so a failure leaves no partial output in front of the error text.
            const std::int32_t days = match.group1.empty() ? 0 : DayOffset(match.group1);
            to += FormatDateText(match.group2, ShiftByDays(CurrentTime(dates.Clock), days), dates.Locale);
        } catch (const Exception&) {
            // The placeholder shows what went wrong; the rest of the text goes on.
            to += ErrorText(match.group1);
            if (onError)
                onError(text.substr(match.start, match.length), match.start);
        }
        return true;
    });
}
