/*
 * Checks the conversions between day-number values and calendar or clock parts. A value counts
 * days from 1899-12-30 and its fraction is the time of day. The cases go from parts to a value,
 * from a value back to parts and weekday, and through shifts by whole days. Below zero the whole
 * part carries the sign, while the fraction still counts forward from midnight. The last test
 * walks the calendar day by day and compares the results with std::chrono.
 */
#include "dates/Calendar.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(Calendar, DateFromPartsGivesKnownValues) {
    EXPECT_EQ(DateFromParts(1899, 12, 30), 0);
    EXPECT_EQ(DateFromParts(1899, 12, 31), 1);
    EXPECT_EQ(DateFromParts(1, 1, 1), -693593);
    EXPECT_EQ(DateFromParts(9999, 12, 31), 2958465);
    EXPECT_EQ(DateFromParts(2024, 3, 5), 45356);
    EXPECT_EQ(DateFromParts(2021, 1, 3), 44199);
    EXPECT_EQ(DateFromParts(2024, 2, 29), 45351);
}

TEST(Calendar, InvalidDatesAndTimesRaiseConvertErrors) {
    struct Date {
        std::uint16_t year, month, day;
    };
    // ADD_FAILURE is reached only when the call returns, so each row must throw by itself.
    // 1900-02-29 is refused because a century year has a leap day only when 400 divides it.
    for (const Date& date : std::vector<Date>{{0, 1, 1},
                                              {10000, 1, 1},
                                              {2024, 0, 1},
                                              {2024, 13, 1},
                                              {2024, 1, 0},
                                              {2023, 2, 29},
                                              {2024, 2, 30},
                                              {1900, 2, 29},
                                              {2024, 4, 31}}) {
        try {
            DateFromParts(date.year, date.month, date.day);
            ADD_FAILURE() << date.year << "-" << date.month << "-" << date.day << " was accepted";
        } catch (const EConvertError& failure) {
            EXPECT_STREQ(failure.what(), "Invalid argument to date encode");
        }
    }
    struct Time {
        std::uint16_t hour, minute, second, millisecond;
    };
    for (const Time& time : std::vector<Time>{{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}}) {
        try {
            TimeFromParts(time.hour, time.minute, time.second, time.millisecond);
            ADD_FAILURE() << time.hour << ":" << time.minute << ":" << time.second << "." << time.millisecond
                          << " was accepted";
        } catch (const EConvertError& failure) {
            EXPECT_STREQ(failure.what(), "Invalid argument to time encode");
        }
    }
    // The last millisecond of a day is still below 1, so a time of day added to a whole day never
    // reaches the next one.
    EXPECT_EQ(TimeFromParts(23, 59, 59, 999), 86399999.0 / 86400000.0);
    EXPECT_EQ(TimeFromParts(18, 0, 0, 0), 0.75);
}

// One value with the three readings expected of it. The weekday runs from 1 for Sunday to 7 for
// Saturday, but drops below 1 for days far enough before the calendar.
struct ReadCase {
    DateTimeValue value;
    CalendarParts date;
    ClockParts clock;
    int sundayBasedWeekday;
};

TEST(Calendar, ValuesReadAsDateClockAndWeekday) {
    const std::vector<ReadCase> cases = {
        {0, {1899, 12, 30}, {0, 0, 0, 0}, 7},
        {45356.5, {2024, 3, 5}, {12, 0, 0, 0}, 3},
        {45000.75, {2023, 3, 15}, {18, 0, 0, 0}, 4},
        {-1.25, {1899, 12, 29}, {6, 0, 0, 0}, 6},
        {-0.5, {1899, 12, 30}, {12, 0, 0, 0}, 7},
        {0.5, {1899, 12, 30}, {12, 0, 0, 0}, 7},
        {-693593, {1, 1, 1}, {0, 0, 0, 0}, 2},
        {2958465 + 86399999.0 / 86400000, {9999, 12, 31}, {23, 59, 59, 999}, 6},
        {36526, {2000, 1, 1}, {0, 0, 0, 0}, 7},
        {36585, {2000, 2, 29}, {0, 0, 0, 0}, 3},
        {36586, {2000, 3, 1}, {0, 0, 0, 0}, 4},
        {400, {1901, 2, 3}, {0, 0, 0, 0}, 1},
        // Beyond 9999 the Gregorian calendar goes on; the year field holds 16 bits.
        {2958466, {10000, 1, 1}, {0, 0, 0, 0}, 7},
        {23248051, {65550 - 65536, 12, 31}, {0, 0, 0, 0}, 1}, // 65550-12-31, a Sunday
        // Before 0001-01-01 there is no calendar date.
        {-693594, {0, 0, 0}, {0, 0, 0, 0}, 1},
        {-693600.5, {0, 0, 0}, {12, 0, 0, 0}, -5},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PartsFromDate(c.value), c.date);
        EXPECT_EQ(ClockFromValue(c.value), c.clock);
        EXPECT_EQ(SundayBasedWeekday(c.value), c.sundayBasedWeekday);
    }
}

TEST(Calendar, DayAndMillisecondRoundsToTheNearestMillisecond) {
    // The day count is the whole day plus 693594, which makes 0001-01-01 day 1. For -1.25 that is
    // 693593, and the quarter day is 21600000 ms.
    EXPECT_EQ(DayAndMillisecond(0), (DayAndMilli{693594, 0}));
    EXPECT_EQ(DayAndMillisecond(-1.25), (DayAndMilli{693593, 21600000}));
    EXPECT_EQ(DayAndMillisecond(2958465), (DayAndMilli{3652059, 0}));
    // Less than half a millisecond before midnight is midnight of the next day.
    EXPECT_EQ(DayAndMillisecond(1 - 0.4 / 86400000), (DayAndMilli{693595, 0}));
    EXPECT_EQ(DayAndMillisecond(1 - 0.6 / 86400000), (DayAndMilli{693594, 86399999}));
    // Rounding up to a full day moves away from zero here: the result is day -1 at midnight, count
    // 693593, not day 0.
    EXPECT_EQ(DayAndMillisecond(-(1 - 0.4 / 86400000)), (DayAndMilli{693593, 0}));

    // Where the product is exactly halfway, the even millisecond wins.
    int ties = 0;
    // The division may not give a value whose product is exactly half, so such milliseconds are
    // skipped. Of the real ties, 1.5 must become 2 and 2.5 must also become 2.
    for (std::int64_t ms = 1; ms < 4000; ++ms) {
        const double value = (static_cast<double>(ms) + 0.5) / 86400000.0;
        if (value * 86400000.0 != static_cast<double>(ms) + 0.5)
            continue;
        ++ties;
        EXPECT_EQ(DayAndMillisecond(value).millisecond, ms % 2 == 0 ? ms : ms + 1) << ms;
    }
    // Keeps the loop from passing without having tested anything, should nearly all candidates be
    // skipped.
    EXPECT_GT(ties, 100);
}

TEST(Calendar, DayCountWrapsAtThirtyTwoBits) {
    const DateTimeValue beyond = 2147483647.0 - 693594 + 10; // day count 2^31 + 9
    // 2^31 + 9 does not fit a signed 32-bit count and comes out as the minimum plus 9. Being
    // negative, it has no calendar date, hence the zero parts below.
    EXPECT_EQ(DayAndMillisecond(beyond).dayCount, std::numeric_limits<std::int32_t>::min() + 9);
    EXPECT_EQ(PartsFromDate(beyond), (CalendarParts{0, 0, 0}));
    // The time of day is taken from the fraction, so a quarter day survives even when the day
    // count is out of range.
    EXPECT_EQ(DayAndMillisecond(-2147483648.0 - 45000.25).millisecond, 21600000);
    // Not-a-number reads like value 0. For 1e300 just the range of the millisecond is checked.
    EXPECT_EQ(DayAndMillisecond(std::numeric_limits<double>::quiet_NaN()), (DayAndMilli{693594, 0}));
    const DayAndMilli huge = DayAndMillisecond(1e300);
    EXPECT_GE(huge.millisecond, 0);
    EXPECT_LT(huge.millisecond, 86400000);
}

TEST(Calendar, LeapYears) {
    EXPECT_FALSE(IsGregorianLeap(1900));
    EXPECT_TRUE(IsGregorianLeap(2000));
    EXPECT_TRUE(IsGregorianLeap(2024));
    EXPECT_FALSE(IsGregorianLeap(2023));
    EXPECT_FALSE(IsGregorianLeap(2100));
    EXPECT_TRUE(IsGregorianLeap(2400));
}

TEST(Calendar, ShiftKeepsTheTimeOfDayOnBothSidesOfValueZero) {
    const DateTimeValue at1800 = 45000.75; // 2023-03-15 18:00
    struct ShiftCase {
        std::int32_t days;
        CalendarParts date;
    };
    for (const ShiftCase& c : std::vector<ShiftCase>{{-45002, {1899, 12, 28}},
                                                     {-45000, {1899, 12, 30}},
                                                     {-45001, {1899, 12, 29}},
                                                     {-365, {2022, 3, 15}},
                                                     {0, {2023, 3, 15}},
                                                     {1, {2023, 3, 16}},
                                                     {-738593, {1, 1, 1}},
                                                     {2913465, {9999, 12, 31}}}) {
        SCOPED_TRACE(c.days);
        const DateTimeValue shifted = ShiftByDays(at1800, c.days);
        EXPECT_EQ(PartsFromDate(shifted), c.date);
        EXPECT_EQ(ClockFromValue(shifted), (ClockParts{18, 0, 0, 0}));
    }
    // Plain addition would give 45000.75 - 45002 = -1.25, which reads as 1899-12-29 06:00. The
    // shift moves the whole day to -2 and puts the 0.75 behind it with the same sign.
    EXPECT_EQ(ShiftByDays(at1800, -45002), -2.75);
    // A value before zero shifts back to a value after it with its own time of day.
    EXPECT_EQ(ClockFromValue(ShiftByDays(-1.25, 3)), (ClockParts{6, 0, 0, 0}));
    // Day -1 plus 3 is day 2, so the result is 1900-01-01 at 06:00, where a plain sum of 1.75
    // would read as 18:00 of the day before.
    EXPECT_EQ(PartsFromDate(ShiftByDays(-1.25, 3)), (CalendarParts{1900, 1, 1}));
}

// Every day of the calendar, against the C++ library's own civil calendar.
TEST(Calendar, EveryDayFromYear1To9999RoundTrips) {
    using namespace std::chrono;
    const sys_days epoch = sys_days{year{1899} / December / 30};
    std::int64_t failures = 0;
    for (sys_days day = sys_days{year{1} / January / 1}; day <= sys_days{year{9999} / December / 31};
         day += days{1}) {
        const year_month_day ymd{day};
        const auto y = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
        const auto m = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month()));
        const auto d = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day()));
        const DateTimeValue value = DateFromParts(y, m, d);
        // The distance from the epoch in days is the expected value itself. c_encoding counts from
        // 0 for Sunday, so 1 is added.
        const bool ok = value == static_cast<double>((day - epoch).count()) &&
                        PartsFromDate(value) == CalendarParts{y, m, d} &&
                        SundayBasedWeekday(value) == static_cast<int>(weekday{day}.c_encoding()) + 1;
        // The counter rises for each bad day, but only the first five are printed, so a broken
        // conversion does not flood the log with millions of lines. The check after the loop
        // reports the total.
        if (!ok && ++failures <= 5)
            ADD_FAILURE() << y << "-" << m << "-" << d;
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
