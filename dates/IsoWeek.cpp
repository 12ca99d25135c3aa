/*
 * Works out ISO weekdays, days of the year and week dates. IsoWeekOf finds the Monday that opens
 * week 1 and counts weeks from it, asking IsoWeeksInYear when a day belongs to the year before.
 * Years and dates go through the extended calendar.
 */
#include "dates/IsoWeek.h"

#include "dates/ExtendedCalendar.h"

namespace {

using CalendarMath::LowInt32;
using CalendarMath::TruncToInt64;

} // namespace

int IsoWeekdayOf(DateTimeValue value) {
    const int sundayBased = SundayBasedWeekday(value);
    return sundayBased == 1 ? 7 : sundayBased - 1;
}

OrdinalDay OrdinalDayOf(DateTimeValue value) {
    const ExtendedDate date = ExtendedPartsFromDate(value);
    const std::int64_t newYear = TruncToInt64(ExtendedDateFromParts(date.year, 1, 1));
    return {TruncToInt64(value) - newYear + 1, date.year};
}

DateTimeValue DateFromOrdinalDay(std::int32_t year, std::int64_t n) {
    return ExtendedDateFromParts(year, 1, 1) + static_cast<double>(n) - 1;
}

bool HasIsoWeek53(std::uint16_t year) {
    const int newYearWeekday = IsoWeekdayOf(DateFromOrdinalDay(year, 1));
    // A year has 53 weeks if it starts on a Thursday, or on a Wednesday in a leap year, as 2020
    // did.
    return newYearWeekday == 4 || (newYearWeekday == 3 && IsGregorianLeap(year));
}

int IsoWeeksInYear(std::uint16_t year) {
    return HasIsoWeek53(year) ? 53 : 52;
}

IsoWeekDate IsoWeekOf(DateTimeValue value) {
    const ExtendedDate date = ExtendedPartsFromDate(value);
    const int weekday = IsoWeekdayOf(value);
    const std::int64_t day = TruncToInt64(value);
    std::int32_t year = date.year;
    // December 29 to 31 on Monday to Wednesday may already open week 1 of the next year.
    if (date.month == 12 && date.day >= 29 && weekday <= 3)
        year = LowInt32(static_cast<std::int64_t>(year) + 1);
    const DateTimeValue january4 = DateFromOrdinalDay(year, 4);
    // January 4 is always in week 1; if it is a Thursday, the Monday is January 1.
    const std::int64_t firstMonday = TruncToInt64(january4) + 1 - IsoWeekdayOf(january4);
    // Wednesday 2021-12-29 was tried as 2022, whose first Monday is January 3, and falls back to
    // week 52 of 2021.
    if (day < firstMonday) {
        const std::int32_t previous = LowInt32(static_cast<std::int64_t>(year) - 1);
        return {IsoWeeksInYear(static_cast<std::uint16_t>(previous)), previous, weekday};
    }
    std::int64_t week = (day - firstMonday) / 7 + 1;
    const int weeksOfOwnYear = IsoWeeksInYear(static_cast<std::uint16_t>(date.year));
    if (week > weeksOfOwnYear)
        week = weeksOfOwnYear;
    return {week, year, weekday};
}
