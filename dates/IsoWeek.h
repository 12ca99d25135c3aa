// ISO 8601 week dates and days of the year, on the extended calendar.
#pragma once

#include "dates/Calendar.h"

#include <cstdint>

struct OrdinalDay {
    std::int64_t day = 0;  // 1 = January 1
    std::int32_t year = 0; // the year it counts in
    bool operator==(const OrdinalDay&) const = default;
};

struct IsoWeekDate {
    std::int64_t week = 0;
    std::int32_t year = 0; // the ISO week-numbering year
    int weekday = 0;       // 1 = Monday to 7 = Sunday
    bool operator==(const IsoWeekDate&) const = default;
};

// 1 = Monday to 7 = Sunday from 0001-01-01 on.
int IsoWeekdayOf(DateTimeValue value);
OrdinalDay OrdinalDayOf(DateTimeValue value);
// The value of day `n` of the year (day 1 is January 1).
DateTimeValue DateFromOrdinalDay(std::int32_t year, std::int64_t n);
bool HasIsoWeek53(std::uint16_t year);
int IsoWeeksInYear(std::uint16_t year);
IsoWeekDate IsoWeekOf(DateTimeValue value);
