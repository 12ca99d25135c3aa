#include "dates/ExtendedCalendar.h"

#include <cmath>

namespace {

using CalendarMath::RoundHalfEven;
using CalendarMath::TruncToInt64;

using CalendarMath::LowInt32;

// The low 16 bits of a computed field, as the fixed-size fields hold them.
std::uint16_t LowUInt16(std::int64_t x) {
    return static_cast<std::uint16_t>(x);
}

// Judged by the day of the value, so that 0001-01-01 at any time of day (a value just below
// -693593) is read by the Gregorian calendar like every other day of year 1.
bool InStandardCalendar(DateTimeValue value) {
    const double day = std::trunc(value);
    return day >= ValueOfYear1 && day < ValueOfYear10000;
}

} // namespace

DateTimeValue ExtendedDateFromParts(std::int32_t year, std::uint16_t month, std::uint16_t day) {
    if (year >= 1 && year <= 9999)
        return DateFromParts(static_cast<std::uint16_t>(year), month, day);
    const auto y = static_cast<double>(year);
    // Each step is its own double operation, in this order; year 10000 comes out at 2958466 exactly.
    const double start = year <= 0 ? y * MeanYear - 693593 : ((y - 1) * MeanYear - 693593) + Year10000Offset;
    const double startDay = std::trunc(start);
    const double monthStart = RoundHalfEven((static_cast<int>(month) - 1) * MeanMonth + startDay);
    return monthStart + (static_cast<int>(day) - 1);
}

ExtendedDate ExtendedPartsFromDate(DateTimeValue value) {
    if (InStandardCalendar(value)) {
        const CalendarParts parts = PartsFromDate(value);
        return {parts.year, parts.month, parts.day};
    }
    std::int64_t years = TruncToInt64((value + 693593) / MeanYear);
    double shifted = value;
    if (years > 0)
        shifted = value - Year10000Offset;
    else
        years -= 1;
    double rest = shifted + 693593;
    double monthIndex = rest / MeanMonth - static_cast<double>(years) * 12;
    if (monthIndex < 0) {
        monthIndex = 11;
        years -= 1;
    }
    const double wholeMonths = std::trunc(monthIndex); // [0, 11] for the values the date pass makes
    rest = rest - static_cast<double>(years) * MeanYear;
    rest = rest - wholeMonths * MeanMonth;
    return {LowInt32(years > 0 ? years + 1 : years), LowUInt16(TruncToInt64(wholeMonths) + 1),
            LowUInt16(TruncToInt64(rest) + 1)};
}
