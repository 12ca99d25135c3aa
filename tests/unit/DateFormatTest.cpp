/*
 * Checks the text written for a date value and a format, mostly through tables of formats and
 * expected texts. The tests call the local Format, which pairs locale settings with a locale
 * source and hands both to FormatDateText. Two fixed values, A and B, serve most tables, so
 * changing either means working out those expectations again. Other tests bring their own
 * settings, locale source or extreme values.
 */
#include "dates/DateFormat.h"
#include "dates/Calendar.h"
#include "dates/IsoCodes.h"

#include "FakeServices.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

DateTimeValue At(std::uint16_t y, std::uint16_t mo, std::uint16_t d, std::uint16_t h, std::uint16_t mi,
                 std::uint16_t s, std::uint16_t ms) {
    return DateFromParts(y, mo, d) + TimeFromParts(h, mi, s, ms);
}

// The pair pulls similar codes apart. A lies after noon and B before it, and B's ISO year differs
// from its calendar year, so yyyy gives 2021 where iiii gives 2020. B's small parts show the
// padding: n gives 5, nn gives 05.
const DateTimeValue A = At(2024, 3, 5, 14, 7, 9, 45); // a Tuesday; ISO 2024-W10-2, day 65
const DateTimeValue B = At(2021, 1, 3, 9, 5, 0, 0);   // a Sunday; ISO 2020-W53-7, day 3

const FakeLocale Silent;
const TDateLocaleSettings Defaults;

std::string Format(std::string_view format, DateTimeValue value,
                   const TDateLocaleSettings& settings = Defaults, const Os::LocaleService& source = Silent) {
    return FormatDateText(format, value, DateFormatLocale{settings, source});
}

struct CodeCase {
    std::string format;
    std::string atA;
    std::string atB;
};

// In most rows a code stands alone, so no neighbour changes its meaning: m is the month without an
// hour before it, and h uses the 24-hour clock without an am/pm. A is day 31 + 29 + 5 = 65 of its
// year, which f writes bare and fff as 065.
TEST(DateFormat, EveryCodeAtTwoValues) {
    const std::vector<CodeCase> cases = {
        {"c", "3/5/24 2:07:09 pm", "1/3/21 9:05:00 am"},
        {"d", "5", "3"},
        {"dd", "05", "03"},
        {"ddd", "Tue", "Sun"},
        {"dddd", "Tuesday", "Sunday"},
        {"ddddd", "3/5/24", "1/3/21"},
        {"dddddd", "March 5, 2024", "January 3, 2021"},
        {"m", "3", "1"},
        {"mm", "03", "01"},
        {"mmm", "Mar", "Jan"},
        {"mmmm", "March", "January"},
        {"y", "24", "21"},
        {"yy", "24", "21"},
        {"yyy", "2024", "2021"},
        {"yyyy", "2024", "2021"},
        {"h", "14", "9"},
        {"hh", "14", "09"},
        {"n", "7", "5"},
        {"nn", "07", "05"},
        {"s", "9", "0"},
        {"ss", "09", "00"},
        {"z", "45", "0"},
        {"zz", "45", "00"},
        {"zzz", "045", "000"},
        {"t", "2:07 pm", "9:05 am"},
        {"tt", "2:07:09 pm", "9:05:00 am"},
        {"am/pm", "pm", "am"},
        {"AM/PM", "PM", "AM"},
        {"a/p", "p", "a"},
        {"ampm", "pm", "am"},
        {"aaa", "Tue", "Sun"},
        {"aaaa", "Tuesday", "Sunday"},
        {"g", "", ""},
        {"gg", "", ""},
        {"e", "2", "7"},
        {"f", "65", "3"},
        {"ff", "65", "03"},
        {"fff", "065", "003"},
        {"w", "10", "53"},
        {"ww", "10", "53"},
        {"i", "2024", "2020"},
        {"ii", "24", "20"},
        {"iii", "2024", "2020"},
        {"iiii", "2024", "2020"},
        {"/", "/", "/"},
        {":", ":", ":"},
        {"'xxxx'", "xxxx", "xxxx"},
        {"\"xxxx\"", "xxxx", "xxxx"},
        {"#", "#", "#"},
        // Code letters in upper case write the same.
        {"YYYY-MM-DD HH:NN:SS.ZZZ", "2024-03-05 14:07:09.045", "2021-01-03 09:05:00.000"},
        {"DDDD MMMM C T", "Tuesday March 3/5/24 2:07:09 pm 2:07 pm",
         "Sunday January 1/3/21 9:05:00 am 9:05 am"},
        {"E F I W", "2 65 2024 10", "7 3 2020 53"},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(Format(c.format, A), c.atA) << c.format;
        EXPECT_EQ(Format(c.format, B), c.atB) << c.format;
    }
}

struct ExampleCase {
    std::string format;
    std::string isoReplaced; // for A
    std::string atA;
    std::string atB;
};

// ReplaceIsoCodes is also checked by itself: it turns e, f, i and w codes into quoted numbers and
// leaves quoted text alone. In "Week" the W becomes 10 and each e becomes 2, so A gives 1022k.
// After an hour mm means minutes, even with a quoted number between them, but a second mm is the
// month again, hence 14:07:03.
TEST(DateFormat, WorkedExamples) {
    const std::vector<ExampleCase> cases = {
        {"yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd hh:nn:ss", "2024-03-05 14:07:09", "2021-01-03 09:05:00"},
        {"dd/mm/yyyy", "dd/mm/yyyy", "05/03/2024", "03/01/2021"},
        {"yyyymmdd_hhnn", "yyyymmdd_hhnn", "20240305_1407", "20210103_0905"},
        {"iiii-'W'ww-e", "\"2024\"-'W'\"10\"-\"2\"", "2024-W10-2", "2020-W53-7"},
        {"'week' ww 'of' iiii", "'week' \"10\" 'of' \"2024\"", "week 10 of 2024", "week 53 of 2020"},
        {"yyyy'-W'ww", "yyyy'-W'\"10\"", "2024-W10", "2021-W53"},
        {"dddd, d mmmm yyyy", "dddd, d mmmm yyyy", "Tuesday, 5 March 2024", "Sunday, 3 January 2021"},
        {"h:nn am/pm", "h:nn am/pm", "2:07 pm", "9:05 am"},
        {"hh:mm", "hh:mm", "14:07", "09:05"},
        {"yy-fff", "yy-\"065\"", "24-065", "21-003"},
        {"ww/e", "\"10\"/\"2\"", "10/2", "53/7"},
        {"Week", "\"10\"\"2\"\"2\"k", "1022k", "5377k"},
        {"hh w mm", "hh \"10\" mm", "14 10 07", "09 53 05"},
        {"hh:mm:mm", "hh:mm:mm", "14:07:03", "09:05:01"},
        {"'It''s' dddd", "'It''s' dddd", "Its Tuesday", "Its Sunday"},
        {"am", "am", "a3", "a1"},
        {"", "", "3/5/24 2:07:09 pm", "1/3/21 9:05:00 am"},
    };
    for (const ExampleCase& c : cases) {
        EXPECT_EQ(ReplaceIsoCodes(c.format, A), c.isoReplaced) << c.format;
        EXPECT_EQ(Format(c.format, A), c.atA) << c.format;
        EXPECT_EQ(Format(c.format, B), c.atB) << c.format;
    }
}

struct EdgeCase {
    std::string format;
    // Some edges lie in the date itself: 2958466 is the day after 9999-12-31, and 2008-12-29 is a
    // Monday that opens ISO week 1 of 2009 while being day 366 - 2 = 364 of 2008.
    DateTimeValue value;
    std::string expected;
};

// Overlong runs go two ways: hhh writes as hh does, while ISO runs split from the front, so ffff
// is fff then f, 065 and 65. A bare letter between an hour and mm cuts their tie, so "h x mm" ends
// in the month. An apostrophe inside double quotes hides the later am/pm from the hour, which
// stays 14.
TEST(DateFormat, EdgeCases) {
    const std::vector<EdgeCase> cases = {
        {"c", At(2024, 3, 5, 0, 0, 0, 500), "3/5/24"}, // milliseconds do not count as a time
        {"cc", A, "3/5/24 2:07:09 pm"},
        {"dD", A, "55"},
        {"Mm", A, "33"},
        {"fF", A, "65"},
        {"hhh", A, "14"},
        {"zzzz", A, "045"},
        {"yyyyy", A, "2024"},
        {"ffff", A, "06565"},
        {"e-ee", A, "2-22"},
        {"iiiii", A, "20242024"},
        {"www", A, "1010"},
        {"h am", A, "14 a3"},
        {"aM/Pm", At(2024, 3, 5, 14, 0, 0, 0), "Pm"},
        {"aM/Pm", At(2024, 3, 5, 1, 0, 0, 0), "aM"},
        {"A/p", At(2024, 3, 5, 14, 0, 0, 0), "p"},
        {"am/pm h", A, "pm 2"},
        {"h \"it's\" am/pm", A, "14 it's pm"},
        {"h 'x' am/pm", A, "2 x pm"},
        {"h x mm", A, "14 x 03"},
        {"h h am/pm", A, "14 2 pm"}, // the look-ahead stops at the next hour
        {"t", At(2024, 3, 5, 12, 0, 0, 0), "12:00 pm"},
        {"tt", At(2024, 3, 5, 0, 0, 0, 0), "12:00:00 am"},
        {"h:nn a/p", At(2024, 3, 5, 23, 59, 0, 0), "11:59 p"},
        {"'week'", A, "week"},
        {"'abc w", A, "abc w"},
        {"w\"", A, "10"},
        {"dd'", A, "05"},
        {"//::", A, "//::"},
        {"ii", DateFromParts(2009, 6, 1), "09"},
        {"ii", DateFromParts(5, 6, 1), "05"},
        {"iiii-ww-e yyyy fff", DateFromParts(2008, 12, 29), "2009-01-1 2008 364"},
        {"yyyy-mm-dd yy e w i f", 2958466, "10000-01-01 00 6 52 9999 1"},
        {"yyyy-mm-dd", DateFromParts(1, 1, 1), "0001-01-01"},
    };
    for (const EdgeCase& c : cases)
        EXPECT_EQ(Format(c.format, c.value), c.expected) << c.format << " at " << c.value;
}

// The cut can fall inside a piece: after 250 filler bytes six are left, so "March 5, 2024" shrinks
// to "March " and yyyy adds nothing. Forty times "Tuesday " would be 320 bytes.
TEST(DateFormat, OutputStopsAt256Bytes) {
    EXPECT_EQ(Format(std::string(300, 'x'), A), std::string(256, 'x'));
    // A piece is copied as far as room is left.
    EXPECT_EQ(Format(std::string(250, 'x') + "dddddd yyyy", A), std::string(250, 'x') + "March ");
    std::string names;
    for (int i = 0; i < 40; ++i)
        names += "dddd ";
    EXPECT_EQ(Format(names, A).size(), 256u);
}

// A second set of conventions: other names, "." as the date separator, a 24-hour clock.
TDateLocaleSettings GermanLike() {
    TDateLocaleSettings settings;
    settings.DateSeparatorChar = '.';
    settings.ShortDatePattern = "dd/MM/yyyy";
    settings.LongDatePattern = "dddd, d. MMMM yyyy";
    settings.ShortTimePattern = "hh:mm";
    settings.LongTimePattern = "hh:mm:ss";
    settings.AmMarker = "";
    settings.PmMarker = "";
    // Months count from January as 1 and weekdays from Sunday as 1, so index 3 is March here and
    // Tuesday below. Names not set stay English, hence "Sunday, 3. January 2021" for B.
    settings.MonthShortNames[3] = "M\xC3\xA4r";
    settings.MonthFullNames[3] = "M\xC3\xA4rz";
    settings.WeekdayShortNames[3] = "Di";
    settings.WeekdayFullNames[3] = "Dienstag";
    return settings;
}

TEST(DateFormat, OtherLocaleSettings) {
    TDateLocaleSettings german = GermanLike();
    const std::vector<CodeCase> cases = {
        {"c", "05.03.2024 14:07:09", "03.01.2021 09:05:00"},
        {"", "05.03.2024 14:07:09", "03.01.2021 09:05:00"},
        {"dddddd", "Dienstag, 5. M\xC3\xA4rz 2024", "Sunday, 3. January 2021"},
        {"ddd mmm", "Di M\xC3\xA4r", "Sun Jan"},
        {"t", "14:07", "09:05"},
        {"tt", "14:07:09", "09:05:00"},
        {"ampm|am/pm", "|pm", "|am"},
        {"//::", "..::", "..::"},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(Format(c.format, A, german), c.atA) << c.format;
        EXPECT_EQ(Format(c.format, B, german), c.atB) << c.format;
    }
    // A NUL separator writes nothing, not a NUL byte, so the parts close up to "05032024 1407".
    // Putting back only the time separator shows that the two are independent.
    german.DateSeparatorChar = '\0';
    german.TimeSeparatorChar = '\0';
    EXPECT_EQ(Format("//::", A, german), "");
    EXPECT_EQ(Format("ddddd t", A, german), "05032024 1407");
    german.TimeSeparatorChar = ':';
    EXPECT_EQ(Format("//::", A, german), "::");
}

// Nested patterns render one level deep only: a locale pattern that names a pattern writes nothing there.
TEST(DateFormat, PatternsNestOneLevelDeep) {
    TDateLocaleSettings settings;
    // Nested pattern codes write no date or time, but the five blanks between them stay. At A the
    // nested c still adds the blank it puts between date and time, making six; at midnight it has
    // no time to set apart, so five remain.
    settings.ShortDatePattern = "d/m c ddddd dddddd t tt|";
    settings.LongTimePattern = "hh:nn";
    EXPECT_EQ(Format("ddddd", A, settings), "5/3      |");
    EXPECT_EQ(Format("ddddd", At(2024, 3, 5, 0, 0, 0, 0), settings), "5/3     |");
}

TEST(DateFormat, LeadBytesAndEraCodes) {
    FakeLocale japanese;
    japanese.alternateDates["gg"] = "\x95\xbd\x90\xac";
    japanese.alternateDates["yy"] = "06";
    japanese.alternateDates["yyyy"] = "0006";
    TDateLocaleSettings settings;
    settings.PrimaryLanguageId = 17;
    settings.LeadByteSet[0x95] = true;
    settings.LeadByteSet[0x90] = true;
    // In these locale patterns e is the era year, not the ISO weekday it is in a format passed to
    // Format: e writes 6, ee 06 and eeee 0006.
    settings.ShortDatePattern = "ggg e/M/d";
    settings.LongDatePattern = "gg ee\x95y eeee";
    // A single g takes the first character of the era name, which is two bytes here because 0x95
    // is a lead byte.
    EXPECT_EQ(Format("g|gg", A, settings, japanese), "\x95\xbd|\x95\xbd\x90\xac");
    EXPECT_EQ(Format("ddddd", A, settings, japanese), "\x95\xbd\x90\xac 6/3/5");
    EXPECT_EQ(Format("dddddd", A, settings, japanese), "\x95\xbd\x90\xac 06\x95y 0006");
    // A lead byte keeps its follower from being read as a code, also inside quotes and the look-ahead.
    EXPECT_EQ(Format("\x95y\x95'yy", A, settings, japanese), "\x95y\x95'24");
    EXPECT_EQ(Format("'\x95'x'", A, settings, japanese), "\x95'x");
    // The literal is split because a hex escape takes in all hex digits that follow, so the letter
    // a would become part of the number.
    EXPECT_EQ(Format("h \x95"
                     "a am/pm",
                     A, settings, japanese),
              "2 \x95"
              "a pm");
    // The single g made the first request, so even that code asks for the whole gg text. The tuple
    // starts with the year asked about.
    EXPECT_EQ(std::get<3>(japanese.alternateDatesAsked.front()), "gg");
    EXPECT_EQ(std::get<0>(japanese.alternateDatesAsked.front()), 2024);
}

// Every value a date placeholder can produce, with formats that use every code, gives a bounded text.
TEST(DateFormat, NeverFailsFarOutsideTheCalendar) {
    const DateTimeValue today = A;
    // The shifts include both ends of the 32-bit offset range. 0001-01-01 has the value -693593,
    // so -693594.5 lies just before year 1.
    const std::vector<DateTimeValue> values = {
        ShiftByDays(today, std::numeric_limits<std::int32_t>::max()),
        ShiftByDays(today, std::numeric_limits<std::int32_t>::min()),
        ShiftByDays(today, -738000),
        ShiftByDays(today, 23000000),
        -693594.5,
        1e18,
        -1e18,
        std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    // A run of 400 c counts as one code, but 300 e are 300 codes of one digit each at A, more than
    // the limit holds.
    const std::vector<std::string> formats = {
        "",
        "c",
        "yyyy-mm-dd hh:nn:ss.zzz",
        "ddd dddd mmm mmmm ddddd dddddd t tt",
        "e f ff fff w ww i ii iiii",
        "am/pm a/p ampm aaa aaaa gg",
        std::string(400, 'c'),
        std::string(300, 'e'),
    };
    for (const DateTimeValue value : values)
        for (const std::string& format : formats) {
            std::string text;
            EXPECT_NO_THROW(text = Format(format, value)) << value << " " << format;
            EXPECT_LE(text.size(), FormatBufferLimit);
        }
    EXPECT_EQ(Format("hh:nn:ss.zzz", ShiftByDays(today, -738000)), "14:07:09.045");
}

} // namespace
