/*
 * Checks how date placeholders inside a longer text are found, shifted by their day offset and
 * replaced. Most tests go through Expand, which runs ExpandDatePlaceholders with a fake clock, so
 * the expected dates are fixed; others call FindDatePlaceholder and DayOffset directly. An offset
 * that does not fit puts an error text in the placeholder's place, and the rest of the text is
 * still expanded.
 */
#include "dates/DatePass.h"
#include "FakeServices.h"
#include "dates/LocaleSettings.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The clock of the worked examples: 2008-03-14 09:05:07.042.
const FakeClock FixedClock(Os::LocalTime{2008, 3, 14, 9, 5, 7, 42});

const TDateLocaleSettings UsEnglish;

// The output starts with a marker, so a pass that cleared or overwrote what was already there
// would fail the check; the marker is then cut off the result.
std::string Expand(std::string_view text, const Os::ClockService& clock = FixedClock,
                   const TDateLocaleSettings& settings = UsEnglish) {
    std::string out = "kept|";
    ExpandDatePlaceholders(text, out, TDateContext{clock, DateFormatLocale{settings, Os::RealLocale()}});
    EXPECT_EQ(out.substr(0, 5), "kept|") << "the pass appends";
    return out.substr(5);
}

struct PassCase {
    std::string text;
    std::string expanded;
};

// An offset needs one sign and at least one digit, and dt must be in lower case; text that does
// not match stays as written. A format cannot hold an opening brace, so in "${dt:${dt:yyyy}}" only
// the inner placeholder is replaced. Going back 365 days gives 2007-03-15, not the 14th, because
// 2008-02-29 lies between.
TEST(DatePass, WorkedExamples) {
    const std::vector<PassCase> cases = {
        {"${dt:yyyy-mm-dd}", "2008-03-14"},
        {"${dt-7:yyyy-mm-dd}", "2008-03-07"},
        {"${dt+1:yyyymmdd}", "20080315"},
        {"${dt+007:yyyy-mm-dd}", "2008-03-21"},
        {"${dt-365:yyyy-mm-dd}", "2007-03-15"},
        {"${dt:hhnn}", "0905"},
        {"log-${dt:yyyymmdd}-${dt-1:yyyymmdd}.txt", "log-20080314-20080313.txt"},
        {"${dt:yyyy}${dt:mm}", "200803"},
        {"${dt:yyyy}}", "2008}"},
        {"${dt+99999999999:yyyy}", "Numeric format error: \"+99999999999\" is not a number"},
        {"${dt+x:yyyy}", "${dt+x:yyyy}"},
        {"${dt 7:yyyy}", "${dt 7:yyyy}"},
        {"${dt7:yyyy}", "${dt7:yyyy}"},
        {"${dt++7:yyyy}", "${dt++7:yyyy}"},
        {"${dt+:yyyy}", "${dt+:yyyy}"},
        {"${DT:yyyy}", "${DT:yyyy}"},
        {"${Dt:yyyy}", "${Dt:yyyy}"},
        {"${dt:{yyyy}", "${dt:{yyyy}"},
        {"${dt:yyyy", "${dt:yyyy"},
        {"${dt", "${dt"},
        {"", ""},
        {"no placeholder here", "no placeholder here"},
        // The format may hold colons, blanks and quotes; it ends at the first brace.
        {"${dt:hh:nn 'x:y' \"z\"}", "09:05 x:y z"},
        {"${dt:}", "3/14/08 9:05:07 am"},
        {"${dt:${dt:yyyy}}", "${dt:2008}"},
        {"$${dt:yyyy}$", "$2008$"},
        {"${dt-0:yyyy}|${dt+0:yyyy}|${dt+000:yyyy}", "2008|2008|2008"},
        {"${dt+007:dd}=${dt+7:dd}", "21=21"},
        {"${dt-14:dd/mm/yyyy hh:nn:ss.zzz}", "29/02/2008 09:05:07.042"},
    };
    for (const PassCase& c : cases)
        EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

// Offsets must fit a signed 32-bit number, judged by value and not by length: leading zeros do not
// count. At the two ends only the absence of an error and the unchanged time of day are checked,
// not the date.
TEST(DatePass, OffsetLimits) {
    const std::vector<PassCase> errors = {
        {"${dt+2147483648:yyyy}", "Numeric format error: \"+2147483648\" is not a number"},
        {"${dt-2147483649:yyyy}", "Numeric format error: \"-2147483649\" is not a number"},
        {"${dt+0000000000002147483648:yyyy}",
         "Numeric format error: \"+0000000000002147483648\" is not a number"},
        {"a ${dt+99999999999999999999999:yyyy} b ${dt:yyyy}",
         "a Numeric format error: \"+99999999999999999999999\" "
         "is not a number b 2008"},
    };
    for (const PassCase& c : errors)
        EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
    for (const char* text :
         {"${dt+2147483647:yyyy}", "${dt-2147483648:yyyy}", "${dt+0000000000002147483647:yyyy}"}) {
        const std::string expanded = Expand(text);
        EXPECT_EQ(expanded.find("Numeric format error"), std::string::npos) << text;
        EXPECT_FALSE(expanded.empty()) << text;
    }
    EXPECT_EQ(Expand("${dt+2147483647:hh:nn:ss} ${dt-2147483648:hh:nn:ss}"), "09:05:07 09:05:07");
    EXPECT_EQ(DayOffset("+2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
    // literal would not give an int.
    EXPECT_EQ(DayOffset("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(DayOffset("-0"), 0);
    EXPECT_THROW(DayOffset("+2147483648"), EConvertError);
}

TEST(DatePass, FindsExactlyThePatternsMatchesAndGroups) {
    struct Found {
        std::size_t start, length;
        std::string offset, format;
        bool operator==(const Found&) const = default;
    };
    // Each search resumes at the end of the last match, so matches cannot overlap. In
    // "x${dt-12:a:b}y${dt+3:}" the first starts at 1 and is 12 long, so the search goes on at 13
    // and finds the next at 14.
    const auto all = [](std::string_view text) {
        std::vector<Found> found;
        for (auto match = FindDatePlaceholder(text, 0); match;
             match = FindDatePlaceholder(text, match->start + match->length))
            found.push_back(
                {match->start, match->length, std::string(match->group1), std::string(match->group2)});
        return found;
    };
    EXPECT_EQ(all("${dt:a}"), (std::vector<Found>{{0, 7, "", "a"}}));
    EXPECT_EQ(all("x${dt-12:a:b}y${dt+3:}"), (std::vector<Found>{{1, 12, "-12", "a:b"}, {14, 8, "+3", ""}}));
    EXPECT_EQ(all("${dt${dt-1:q}"), (std::vector<Found>{{4, 9, "-1", "q"}}));
    EXPECT_EQ(all("${dt:a{${dt:b}}"), (std::vector<Found>{{7, 7, "", "b"}}));
    EXPECT_EQ(all("${dt-:a} ${dt-1 :a} ${dt:a"), std::vector<Found>{});
}

TEST(DatePass, EachPlaceholderReadsTheClock) {
    // This clock moves on by a millisecond at each read, starting with 001 at the first. Unmatched
    // text and an offset out of range never reach it, which leaves three reads in all.
    const FakeClock ticking(Os::LocalTime{2008, 3, 14, 9, 5, 7, 0}, true);
    EXPECT_EQ(Expand("${dt:zzz} ${dt:zzz} ${dt+5:zzz}", ticking), "001 002 003");
    EXPECT_EQ(Expand("${dt+x:zzz} no date", ticking), "${dt+x:zzz} no date");
    EXPECT_EQ(Expand("${dt+99999999999:zzz}", ticking),
              "Numeric format error: \"+99999999999\" is not a number");
    EXPECT_EQ(ticking.reads, 3);
}

// A clock the calendar cannot encode turns the placeholder into the error text with its own offset.
TEST(DatePass, AClockOutsideTheCalendarGivesTheErrorText) {
    const FakeClock broken(Os::LocalTime{2008, 2, 30, 9, 5, 7, 42});
    EXPECT_EQ(Expand("${dt:yyyy} ${dt-3:yyyy}", broken),
              "Numeric format error: \"\" is not a number Numeric format error: \"-3\" is not a number");
}

TEST(DatePass, ShiftsKeepTheTimeOfDayBeforeValueZero) {
    // This day has the value 45000, so going back 45002 days crosses value zero, 1899-12-30, and
    // must still give 18:00. The last shift reaches 45000 - 738593 = -693593, the first day of
    // year 1, where yyyy pads to 0001 but iiii writes 1.
    const FakeClock evening(Os::LocalTime{2023, 3, 15, 18, 0, 0, 0});
    EXPECT_EQ(Expand("${dt-45002:yyyy-mm-dd hh:nn}|${dt-45000:yyyy-mm-dd hh:nn}", evening),
              "1899-12-28 18:00|1899-12-30 18:00");
    EXPECT_EQ(Expand("${dt-738593:yyyy-mm-dd hh:nn e iiii-ww fff}", evening), "0001-01-01 18:00 1 1-01 001");
}

// The pass writes with the settings it is handed, not with any of the process's own.
TEST(DatePass, WritesWithTheLocaleSettingsItIsGiven) {
    TDateLocaleSettings german;
    german.MonthFullNames[3] = "M\xE4rz";
    german.WeekdayShortNames[6] = "Fr";
    german.DateSeparatorChar = '.';
    german.ShortDatePattern = "dd/mm/yyyy";
    EXPECT_EQ(Expand("${dt:ddd d mmmm} ${dt:ddddd}", FixedClock, german), "Fr 14 M\xE4rz 14.03.2008");
    // The same placeholders with the default settings come out in English, so the German settings
    // of the call before have left nothing behind.
    EXPECT_EQ(Expand("${dt:ddd d mmmm} ${dt:ddddd}"), "Fri 14 March 3/14/08");
}

} // namespace
