// The calendar beneath the date codes: date-time values, the proleptic Gregorian calendar of the years
// 1 to 9999 and the clock time of a value. Every function is pure.
#pragma once

#include <cstdint>

// Days since 1899-12-30 00:00 local time; the fraction is the time of day.
using DateTimeValue = double;

struct CalendarParts {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    bool operator==(const CalendarParts&) const = default;
};

struct ClockParts {
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;
    bool operator==(const ClockParts&) const = default;
};

// A value read as a day count (0001-01-01 is day 1) and a millisecond of that day.
struct DayAndMilli {
    std::int32_t dayCount = 0;    // wraps around like the 32-bit count it is
    std::int32_t millisecond = 0; // [0, 86399999]
    bool operator==(const DayAndMilli&) const = default;
};

inline constexpr std::int64_t MillisecondsPerDay = 86400000;
inline constexpr std::int32_t DayCountOfValueZero = 693594;

// The value rounded to whole milliseconds (ties to even), split into day count and time of day.
DayAndMilli DayAndMillisecond(DateTimeValue value);

bool IsGregorianLeap(std::uint16_t year);

// The value of a date at 00:00; raises EConvertError for a date outside 0001-01-01 to 9999-12-31.
DateTimeValue DateFromParts(std::uint16_t year, std::uint16_t month, std::uint16_t day);
// The fraction of a day of a clock time; raises EConvertError for a time outside 00:00:00.000 to
// 23:59:59.999.
DateTimeValue TimeFromParts(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                            std::uint16_t millisecond);

// Year, month and day of a value; all 0 before 0001-01-01.
CalendarParts PartsFromDate(DateTimeValue value);
ClockParts ClockFromValue(DateTimeValue value);
// 1 = Sunday to 7 = Saturday from 0001-01-01 on; 1 or less before it.
int SundayBasedWeekday(DateTimeValue value);

// The value `days` whole days after `value` at the same time of day. Below zero a value reads as
// day minus time of day, so the time is subtracted there rather than added.
DateTimeValue ShiftByDays(DateTimeValue value, std::int32_t days);

// Small numeric helpers shared by the calendar files.
namespace CalendarMath {
// Rounds to the nearest whole number, a tie to the even neighbour.
double RoundHalfEven(double x);
// Truncates toward zero; NaN gives 0 and values beyond +-2^61 stop there, which leaves room for the
// small sums done with the result.
std::int64_t TruncToInt64(double x);
// The low 32 bits as a signed number, as the fixed-size 32-bit fields hold a computed value.
inline std::int32_t LowInt32(std::int64_t x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
}
} // namespace CalendarMath
