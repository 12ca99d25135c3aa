// The extended calendar of the ISO week-date codes: the Gregorian calendar from 0001-01-01 to
// 9999-12-31, a calendar of mean years and mean months before and after it.
#pragma once

#include "dates/Calendar.h"

#include <cstdint>

struct ExtendedDate {
    std::int32_t year = 0; // years before 1 are -1, -2, ...
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    bool operator==(const ExtendedDate&) const = default;
};

inline constexpr double MeanYear = 365.2422454;
inline constexpr double MeanMonth = 30.436853783333333334; // MeanYear / 12
inline constexpr double Year10000Offset = 1.7882454;
inline constexpr double ValueOfYear1 = -693593;     // 0001-01-01
inline constexpr double ValueOfYear10000 = 2958466; // 10000-01-01

// Month and day are not checked outside the years 1 to 9999; inside them an invalid date raises
// EConvertError like DateFromParts.
DateTimeValue ExtendedDateFromParts(std::int32_t year, std::uint16_t month, std::uint16_t day);
ExtendedDate ExtendedPartsFromDate(DateTimeValue value);
