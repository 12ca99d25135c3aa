/*
 * Checks ISO week dates, days of the year and the calendar for years outside 1 to 9999, all on
 * date values that count days from 1899-12-30. Hand-picked values cover year boundaries, negative
 * values and far shifts. A last test walks the whole standard calendar and compares each day with
 * an independent calculation.
 */
#include "dates/IsoWeek.h"
#include "dates/Calendar.h"
#include "dates/ExtendedCalendar.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct WeekCase {
    DateTimeValue value;
    IsoWeekDate week;
    OrdinalDay ordinal;
};

TEST(IsoWeek, KnownWeekDatesAndDaysOfTheYear) {
    // The ISO year and the calendar year can differ on either side of New Year: 2021-01-03 is a
    // Sunday in week 53 of 2020, while 2008-12-29 is a Monday in week 1 of 2009. With a fraction
    // below zero the whole part is still the day, so -4989.25 is day -4989 at 06:00.
    const std::vector<WeekCase> cases = {
        {-693593, {1, 1, 1}, {1, 1}},       // 0001-01-01, a Monday
        {0, {52, 1899, 6}, {364, 1899}},    // 1899-12-30
        {44199, {53, 2020, 7}, {3, 2021}},  // 2021-01-03
        {39811, {1, 2009, 1}, {364, 2008}}, // 2008-12-29
        {DateFromParts(2024, 12, 30), {1, 2025, 1}, {365, 2024}},
        {DateFromParts(2020, 12, 31), {53, 2020, 4}, {366, 2020}},
        {DateFromParts(2016, 1, 1), {53, 2015, 5}, {1, 2016}},
        {DateFromParts(2027, 1, 1), {53, 2026, 5}, {1, 2027}},
        {DateFromParts(2026, 1, 1), {1, 2026, 4}, {1, 2026}},
        {45356 + 0.58830, {10, 2024, 2}, {65, 2024}}, // 2024-03-05 14:07
        {2958465, {52, 9999, 5}, {365, 9999}},        // 9999-12-31
        {2958466, {52, 9999, 6}, {1, 10000}},         // 10000-01-01, extended calendar
        {2960292, {53, 10004, 5}, {367, 10004}},      // 10004-12-31 in the extended calendar
        {-4989.25, {18, 1886, 1}, {123, 1886}},       // 1886-05-03 06:00
        {-693593.75, {1, 1, 1}, {1, 1}},              // 0001-01-01 18:00
    };
    for (const WeekCase& c : cases) {
        // Adds the value to the message of a failing check, which would otherwise not tell which
        // case it was.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IsoWeekOf(c.value), c.week);
        EXPECT_EQ(IsoWeekdayOf(c.value), c.week.weekday);
        EXPECT_EQ(OrdinalDayOf(c.value), c.ordinal);
    }
}

TEST(IsoWeek, TheMondayOfWeekOneKeepsItsWeekAtAnyTimeOfDay) {
    // Below zero a value is the day minus the time of day.
    const DateTimeValue monday = DateFromParts(1886, 1, 4);
    // Runs from midnight to the last millisecond of the day. At 21600000, a quarter day, the value
    // is a quarter below the Monday's; rounding down would land on Sunday 3 January, which belongs
    // to week 53 of 1885.
    for (const std::int32_t millisecond : {0, 1, 21600000, 43200000, 86399999}) {
        SCOPED_TRACE(millisecond);
        EXPECT_EQ(IsoWeekOf(monday - millisecond / 86400000.0), (IsoWeekDate{1, 1886, 1}));
        // The same times on a Monday above zero, where the fraction is added instead.
        EXPECT_EQ(IsoWeekOf(DateFromParts(2024, 1, 1) + millisecond / 86400000.0), (IsoWeekDate{1, 2024, 1}));
    }
}

TEST(IsoWeek, WeeksPerYear) {
    // A year has 53 weeks when it starts on a Thursday, or on a Wednesday in a leap year. 2020 is
    // the Wednesday case here.
    for (const std::uint16_t year : {2004, 2009, 2015, 2020, 2026, 1998})
        EXPECT_EQ(IsoWeeksInYear(year), 53) << year;
    for (const std::uint16_t year : {2008, 2010, 2021, 2024, 2025, 1900})
        EXPECT_EQ(IsoWeeksInYear(year), 52) << year;
    EXPECT_TRUE(HasIsoWeek53(2020));
    EXPECT_FALSE(HasIsoWeek53(2019));
}

TEST(ExtendedCalendar, YearsBeyondTheStandardCalendar) {
    EXPECT_EQ(ExtendedDateFromParts(10000, 1, 1), 2958466);
    // One day count past the standard calendar, year 10000 takes 365 days: 2958466 + 365 =
    // 2958831.
    EXPECT_EQ(ExtendedDateFromParts(10001, 1, 1), 2958831);
    EXPECT_EQ(ExtendedDateFromParts(-1, 1, 1), -693958);
    EXPECT_EQ(ExtendedDateFromParts(0, 1, 1), -693593);
    EXPECT_EQ(ExtendedDateFromParts(2024, 3, 5), 45356);
    // Day 65 of a leap year is 31 + 29 + 5, so 5 March.
    EXPECT_EQ(DateFromOrdinalDay(2024, 65), 45356);

    EXPECT_EQ(ExtendedPartsFromDate(2958466), (ExtendedDate{10000, 1, 1}));
    EXPECT_EQ(ExtendedPartsFromDate(2958526), (ExtendedDate{10000, 2, 30}));
    // Making and reading a date are not inverses out here: 2958831 is made from 10001-01-01 but
    // reads back as 10000-12-31. Code must not rely on a round trip beyond year 9999.
    EXPECT_EQ(ExtendedPartsFromDate(2958831), (ExtendedDate{10000, 12, 31}));
    // The day before 0001-01-01 reads as year -1, with no year 0 between.
    EXPECT_EQ(ExtendedPartsFromDate(-693594), (ExtendedDate{-1, 12, 30}));
    EXPECT_EQ(ExtendedPartsFromDate(-693593), (ExtendedDate{1, 1, 1}));
    EXPECT_EQ(ExtendedPartsFromDate(-693593.75), (ExtendedDate{1, 1, 1})); // 0001-01-01 18:00
    EXPECT_EQ(ExtendedPartsFromDate(45356.5), (ExtendedDate{2024, 3, 5}));
    EXPECT_THROW(ExtendedDateFromParts(2023, 2, 29), EConvertError);
    EXPECT_NO_THROW(ExtendedDateFromParts(10000, 2, 31)); // not checked outside 1 to 9999
}

// Values a shift of a whole 32-bit offset can reach give some answer, without overflow.
TEST(IsoWeek, FarValuesGiveAnAnswer) {
    const DateTimeValue today = 45356.5884;
    // Adding the largest offset to day 45356 exceeds a 32-bit integer, so the day arithmetic must
    // be wider. The third offset lands on -693594, one day before 0001-01-01, and the last stays
    // just under the 32-bit limit.
    for (const std::int32_t days : {std::numeric_limits<std::int32_t>::max(),
                                    std::numeric_limits<std::int32_t>::min(), -45357 - 693593, 2147438000}) {
        const DateTimeValue value = ShiftByDays(today, days);
        SCOPED_TRACE(value);
        const IsoWeekDate week = IsoWeekOf(value);
        // Only the ranges are checked, as no particular date is promised this far out.
        EXPECT_GE(week.week, 1);
        EXPECT_LE(week.week, 53);
        EXPECT_GE(OrdinalDayOf(value).day, 1);
        EXPECT_EQ(ClockFromValue(value), ClockFromValue(today));
    }
}

// Every day from 0001-01-01 to 9999-12-31 against the Thursday rule, computed here with the C++
// library's calendar: a week belongs to the year of its Thursday.
TEST(IsoWeek, EveryDayAgreesWithTheThursdayRule) {
    using namespace std::chrono;
    // The day whose value is 0; subtracting it turns a library date into a value.
    const sys_days epoch = sys_days{year{1899} / December / 30};
    std::int64_t failures = 0;
    for (sys_days day = sys_days{year{1} / January / 1}; day <= sys_days{year{9999} / December / 31};
         day += days{1}) {
        const auto isoWeekday = static_cast<int>(weekday{day}.iso_encoding());
        // Moves to the Thursday of the same Monday-to-Sunday week. For Sunday 2021-01-03 that is 4
        // - 7 = -3 days, giving 2020-12-31 and so the ISO year 2020.
        const sys_days thursday = day + days{4 - isoWeekday};
        const year isoYear = year_month_day{thursday}.year();
        // Whole weeks before the Thursday, plus one: 2020-12-31 is 365 days after 1 January, and
        // 365 / 7 + 1 = 53.
        const auto week = (thursday - sys_days{isoYear / January / 1}).count() / 7 + 1;
        const year calendarYear = year_month_day{day}.year();
        const auto ordinal = (day - sys_days{calendarYear / January / 1}).count() + 1;
        const auto value = static_cast<DateTimeValue>((day - epoch).count());
        const IsoWeekDate expected{week, static_cast<int>(isoYear), isoWeekday};
        const bool ok = IsoWeekOf(value) == expected &&
                        OrdinalDayOf(value) == OrdinalDay{ordinal, static_cast<int>(calendarYear)};
        // Counts each failing day but reports only the first five, so a systematic error does not
        // flood the output with millions of messages.
        if (!ok && ++failures <= 5)
            ADD_FAILURE() << static_cast<int>(calendarYear) << " day " << ordinal;
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
