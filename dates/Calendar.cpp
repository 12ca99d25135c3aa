#include "dates/Calendar.h"

#include "util/Exceptions.h"

#include <array>
#include <cmath>

namespace CalendarMath {

// Adding and taking away 2^52 leaves no bits below the units, and the addition rounds as the processor
// does by default: to nearest, ties to even. Done here rather than by the maths library, which the
// program then need not load at start-up.
double RoundHalfEven(double x) {
    constexpr double Shift = 4503599627370496.0; // 2^52: from there on, every double is whole
    if (!(std::fabs(x) < Shift))
        return x; // whole already, infinite or not a number
    // Kept in a variable, so it is rounded to a double even where sums are held wider.
    const double shifted = std::fabs(x) + Shift;
    return std::copysign(shifted - Shift, x);
}

std::int64_t TruncToInt64(double x) {
    constexpr double limit = 2305843009213693952.0; // 2^61
    if (std::isnan(x))
        return 0;
    if (x >= limit)
        return static_cast<std::int64_t>(limit);
    if (x <= -limit)
        return -static_cast<std::int64_t>(limit);
    return static_cast<std::int64_t>(x);
}

} // namespace CalendarMath

namespace {

using CalendarMath::LowInt32;
using CalendarMath::RoundHalfEven;
using CalendarMath::TruncToInt64;

constexpr std::array<std::array<int, 12>, 2> MonthLengths{{
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
}};

bool IsLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

} // namespace

DayAndMilli DayAndMillisecond(DateTimeValue value) {
    const std::int64_t ms = TruncToInt64(RoundHalfEven(value * static_cast<double>(MillisecondsPerDay)));
    // |ms| without overflow, also for the most negative 64-bit number.
    const std::uint64_t magnitude =
        ms < 0 ? static_cast<std::uint64_t>(-(ms + 1)) + 1 : static_cast<std::uint64_t>(ms);
    const auto days = static_cast<std::int64_t>(magnitude / MillisecondsPerDay); // [0, 2^63 / 86400000]
    const std::int64_t dayCount = ms < 0 ? DayCountOfValueZero - days : days + DayCountOfValueZero;
    // The day count is held in 32 bits and wraps there.
    return {LowInt32(dayCount), static_cast<std::int32_t>(magnitude % MillisecondsPerDay)};
}

bool IsGregorianLeap(std::uint16_t year) {
    return IsLeapYear(year);
}

DateTimeValue DateFromParts(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    const bool leap = IsGregorianLeap(year);
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > MonthLengths[leap][static_cast<std::size_t>(month - 1)])
        throw EConvertError("Invalid argument to date encode");
    std::int64_t dayOfYear = day; // [1, 366]
    for (int m = 1; m < month; ++m)
        dayOfYear += MonthLengths[leap][static_cast<std::size_t>(m - 1)];
    const std::int64_t y = year - 1; // [0, 9998]
    return static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - DayCountOfValueZero);
}

DateTimeValue TimeFromParts(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                            std::uint16_t millisecond) {
    if (hour >= 24 || minute >= 60 || second >= 60 || millisecond >= 1000)
        throw EConvertError("Invalid argument to time encode");
    const std::int64_t ms = hour * 3600000LL + minute * 60000LL + second * 1000LL + millisecond;
    return static_cast<double>(ms) / static_cast<double>(MillisecondsPerDay);
}

CalendarParts PartsFromDate(DateTimeValue value) {
    const std::int32_t dayCount = DayAndMillisecond(value).dayCount;
    if (dayCount <= 0)
        return {};
    std::int64_t rest = dayCount - 1; // [0, 2^31 - 2]
    std::int64_t year = 1 + rest / 146097 * 400;
    rest %= 146097; // [0, 146096]
    std::int64_t periods = rest / 36524;
    if (periods == 4) // the last day of a 400-year cycle
        periods = 3;
    year += periods * 100;
    rest -= periods * 36524; // [0, 36524]
    year += rest / 1461 * 4;
    rest %= 1461; // [0, 1460]
    std::int64_t years = rest / 365;
    if (years == 4) // the last day of a 4-year cycle
        years = 3;
    year += years;
    rest -= years * 365; // [0, 365]
    // Years past 65535 wrap in the 16-bit field; the months still follow the true year.
    const bool leap = IsLeapYear(year);
    std::size_t month = 0;
    while (month < 11 && rest >= MonthLengths[leap][month])
        rest -= MonthLengths[leap][month++];
    return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month + 1),
            static_cast<std::uint16_t>(rest + 1)};
}

ClockParts ClockFromValue(DateTimeValue value) {
    const std::int32_t ms = DayAndMillisecond(value).millisecond;
    return {static_cast<std::uint16_t>(ms / 3600000), static_cast<std::uint16_t>(ms / 60000 % 60),
            static_cast<std::uint16_t>(ms / 1000 % 60), static_cast<std::uint16_t>(ms % 1000)};
}

int SundayBasedWeekday(DateTimeValue value) {
    return DayAndMillisecond(value).dayCount % 7 + 1;
}

DateTimeValue ShiftByDays(DateTimeValue value, std::int32_t days) {
    const DayAndMilli parts = DayAndMillisecond(value);
    const std::int64_t day = static_cast<std::int64_t>(parts.dayCount) - DayCountOfValueZero + days;
    const double timeOfDay = static_cast<double>(parts.millisecond) / static_cast<double>(MillisecondsPerDay);
    const auto whole = static_cast<double>(day);
    return day < 0 ? whole - timeOfDay : whole + timeOfDay;
}
