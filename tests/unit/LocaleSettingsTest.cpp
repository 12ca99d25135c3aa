#include "dates/LocaleSettings.h"
#include "dates/AlternateCalendar.h"

#include "FakeServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Os::LocaleItem;

TEST(LocaleSettings, ASourceThatAnswersNothingGivesTheBuiltInSettings) {
    const FakeLocale silent;
    const TDateLocaleSettings settings = ReadDateLocaleSettings(silent);
    EXPECT_EQ(settings.LocaleId, 1033u);
    EXPECT_EQ(settings.PrimaryLanguageId, 9);
    EXPECT_EQ(settings.SubLanguageId, 1);
    EXPECT_EQ(settings.LeadByteSet, (std::array<bool, 256>{}));
    EXPECT_EQ(settings.DateSeparatorChar, '/');
    EXPECT_EQ(settings.TimeSeparatorChar, ':');
    EXPECT_EQ(settings.ShortDatePattern, "m/d/yy");
    EXPECT_EQ(settings.LongDatePattern, "mmmm d, yyyy");
    EXPECT_EQ(settings.AmMarker, "am");
    EXPECT_EQ(settings.PmMarker, "pm");
    EXPECT_EQ(settings.ShortTimePattern, "h:mm AMPM");
    EXPECT_EQ(settings.LongTimePattern, "h:mm:ss AMPM");
    EXPECT_EQ(settings.MonthShortNames[1], "Jan");
    EXPECT_EQ(settings.MonthShortNames[12], "Dec");
    EXPECT_EQ(settings.MonthFullNames[9], "September");
    EXPECT_EQ(settings.WeekdayShortNames[1], "Sun");
    EXPECT_EQ(settings.WeekdayFullNames[7], "Saturday");
    EXPECT_EQ(settings, TDateLocaleSettings{});
}

TEST(LocaleSettings, NamesComeFromTheirItemsWithSundayFirst) {
    FakeLocale source;
    const std::vector<std::string> days = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                           "Freitag", "Samstag",  "Sonntag"};
    for (std::uint32_t k = 0; k < 7; ++k) {
        source.items[DayName1 + k] = days[k];
        source.items[ShortDayName1 + k] = days[k].substr(0, 2);
    }
    source.items[MonthName1 + 2] = "M\xC3\xA4rz"; // UTF-8 bytes stay as they are
    source.items[ShortMonthName1 + 2] = "M\xC3\xA4r";
    source.items[MonthName1 + 4] = "";                          // empty: the English name stays
    source.items[ShortMonthName1 + 11] = std::string(256, 'x'); // does not fit the buffer
    const TDateLocaleSettings settings = ReadDateLocaleSettings(source);
    EXPECT_EQ(settings.WeekdayFullNames,
              (std::array<std::string, 8>{"", "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag",
                                          "Freitag", "Samstag"}));
    EXPECT_EQ(settings.WeekdayShortNames[1], "So");
    EXPECT_EQ(settings.WeekdayShortNames[2], "Mo");
    EXPECT_EQ(settings.MonthFullNames[3], "M\xC3\xA4rz");
    EXPECT_EQ(settings.MonthShortNames[3], "M\xC3\xA4r");
    EXPECT_EQ(settings.MonthFullNames[5], "May");
    EXPECT_EQ(settings.MonthShortNames[12], "Dec");
    EXPECT_EQ(settings.MonthFullNames[1], "January");
}

TEST(LocaleSettings, SeparatorsAndMarkers) {
    struct Case {
        std::optional<std::string> answer;
        char separator;
    };
    for (const Case& c :
         std::vector<Case>{{".", '.'}, {". ", '/'}, {"", '\0'}, {"-", '-'}, {std::nullopt, '/'}}) {
        FakeLocale source;
        if (c.answer) {
            source.items[DateSeparator] = *c.answer;
            source.items[TimeSeparator] = *c.answer;
        }
        const TDateLocaleSettings settings = ReadDateLocaleSettings(source);
        EXPECT_EQ(settings.DateSeparatorChar, c.separator) << c.answer.value_or("(none)");
        EXPECT_EQ(settings.TimeSeparatorChar, c.separator == '/' ? ':' : c.separator);
    }
    FakeLocale source;
    source.items[AmMarker] = "";
    source.items[PmMarker] = "nachm.";
    const TDateLocaleSettings settings = ReadDateLocaleSettings(source);
    EXPECT_EQ(settings.AmMarker, ""); // an empty marker is not replaced
    EXPECT_EQ(settings.PmMarker, "nachm.");
}

TEST(LocaleSettings, EveryRowOfTheTimePatternTable) {
    struct Row {
        const char* time;
        const char* leadingZero;
        const char* markerPosition;
        const char* shortPattern;
        const char* longPattern;
    };
    const std::vector<Row> rows = {
        {"0", "0", "0", "h:mm AMPM", "h:mm:ss AMPM"},
        {"0", "0", "1", "AMPM h:mm", "AMPM h:mm:ss"},
        {"0", "1", "0", "hh:mm AMPM", "hh:mm:ss AMPM"},
        {"0", "1", "1", "AMPM hh:mm", "AMPM hh:mm:ss"},
        {"1", "0", "1", "h:mm", "h:mm:ss"},
        {"1", "1", "1", "hh:mm", "hh:mm:ss"},
        {"2", "x", "0", "h:mm", "h:mm:ss"},
        {"x", "2", "2", "AMPM hh:mm", "AMPM hh:mm:ss"},
    };
    for (const Row& row : rows) {
        FakeLocale source;
        source.items[TimeFormat] = row.time;
        source.items[HourLeadingZero] = row.leadingZero;
        source.items[TimeMarkerPosition] = row.markerPosition;
        const TDateLocaleSettings settings = ReadDateLocaleSettings(source);
        EXPECT_EQ(settings.ShortTimePattern, row.shortPattern)
            << row.time << row.leadingZero << row.markerPosition;
        EXPECT_EQ(settings.LongTimePattern, row.longPattern)
            << row.time << row.leadingZero << row.markerPosition;
    }
}

TEST(LocaleSettings, LocaleIdentity) {
    struct Case {
        std::uint32_t threadLocale, localeId;
        int primary, sub;
    };
    for (const Case& c : std::vector<Case>{{0, 1033, 9, 1},
                                           {0x0407, 0x0407, 7, 1},
                                           {0x0411, 0x0411, 17, 1},
                                           {0x0804, 0x0804, 4, 2},
                                           {0x20000, 0x20000, 9, 1}}) {
        FakeLocale source;
        source.threadLocale = c.threadLocale;
        const TDateLocaleSettings settings = ReadDateLocaleSettings(source);
        EXPECT_EQ(settings.LocaleId, c.localeId);
        EXPECT_EQ(settings.PrimaryLanguageId, c.primary) << c.threadLocale;
        EXPECT_EQ(settings.SubLanguageId, c.sub) << c.threadLocale;
    }
}

TEST(LocaleSettings, LeadBytesOfTheLocaleCodePage) {
    FakeLocale japanese;
    japanese.threadLocale = 0x0411;
    japanese.items[AnsiCodePage] = "932";
    japanese.leadByteRanges[932] = {{0x81, 0x9F}, {0xE0, 0xFC}, {0, 0}, {0x20, 0x20}};
    TDateLocaleSettings settings = ReadDateLocaleSettings(japanese);
    EXPECT_TRUE(settings.IsLeadByte('\x81'));
    EXPECT_TRUE(settings.IsLeadByte('\x9F'));
    EXPECT_TRUE(settings.IsLeadByte('\xFC'));
    EXPECT_FALSE(settings.IsLeadByte('\xA0'));
    EXPECT_FALSE(settings.IsLeadByte(' ')); // after the pair 0, 0
    EXPECT_EQ(japanese.codePagesAsked, std::vector<std::uint32_t>{932});

    // A code page that is no number, or does not fit seven characters, is the system's.
    for (const char* codePage : {"x", "1234567"}) {
        japanese.items[AnsiCodePage] = codePage;
        japanese.codePagesAsked.clear();
        japanese.ansiCodePage = 936;
        japanese.leadByteRanges[936] = {{0x81, 0xFE}};
        settings = ReadDateLocaleSettings(japanese);
        EXPECT_EQ(japanese.codePagesAsked, std::vector<std::uint32_t>{936});
        EXPECT_TRUE(settings.IsLeadByte('\xFE'));
    }

    FakeLocale german = japanese;
    german.threadLocale = 0x0407;
    german.codePagesAsked.clear();
    settings = ReadDateLocaleSettings(german);
    EXPECT_FALSE(settings.IsLeadByte('\x81'));
    EXPECT_TRUE(german.codePagesAsked.empty());
}

struct AdaptCase {
    const char* calendarType; // nullptr: not answered
    std::uint32_t threadLocale;
    std::string pattern;
    std::string adapted;
};

TEST(LocaleSettings, AdaptDatePatternForEraCalendarsAndEastAsianLanguages) {
    const std::vector<AdaptCase> cases = {
        {"3", 0x0411, "gg yy/MM/dd", "ggg ee/MM/dd"},
        {"4", 0x0404, "yyyy/M/d", "eeee/M/d"},
        {"5", 0x0412, "GG Yy-y-YYYY", "ggg ee-e-eeee"},
        {"3", 0x0411, "yyy", "eee"},
        {"3", 0x0411, "\x81yy", "\x81ye"}, // a lead byte takes the byte after it along
        {"1", 0x0411, "gg yyyy/MM/dd", " yyyy/MM/dd"},
        {nullptr, 0x0804, "gGyyyy", "yyyy"},
        {"1", 0x0412, "g yyyy", " yyyy"},
        {"1", 0x0407, "gg yyyy", "gg yyyy"},
        {"x", 0x0409, "dd.MM.yyyy", "dd.MM.yyyy"},
        {"2", 0x0411, "", ""},
    };
    for (const AdaptCase& c : cases) {
        FakeLocale source;
        source.threadLocale = c.threadLocale;
        if (c.calendarType != nullptr)
            source.items[CalendarType] = c.calendarType;
        TDateLocaleSettings settings;
        settings.PrimaryLanguageId = static_cast<int>(c.threadLocale & 0x3FF);
        settings.LeadByteSet[0x81] = true;
        EXPECT_EQ(AdaptDatePattern(c.pattern, source, settings), c.adapted) << c.pattern;
    }
    // Loading applies it to both date patterns.
    FakeLocale source;
    source.threadLocale = 0x0411;
    source.items[CalendarType] = "3";
    source.items[ShortDate] = "gg y/M/d";
    source.items[LongDate] = "gg yyyy'nen'M'gatsu'd'nichi'";
    const TDateLocaleSettings settings = ReadDateLocaleSettings(source);
    EXPECT_EQ(settings.ShortDatePattern, "ggg e/M/d");
    EXPECT_EQ(settings.LongDatePattern, "ggg eeee'nen'M'gatsu'd'nichi'");
}

TEST(LocaleSettings, EraTexts) {
    FakeLocale source;
    TDateLocaleSettings japanese;
    japanese.PrimaryLanguageId = 17;
    japanese.LeadByteSet[0x95] = true;
    source.alternateDates["gg"] = std::string("\x95\xbd\x90\xac", 4); // two double-byte characters
    source.alternateDates["yy"] = "05";
    source.alternateDates["yyyy"] = "0005";
    EXPECT_EQ(EraNameText(1993, 4, 1, 1, source, japanese), "\x95\xbd");
    EXPECT_EQ(EraNameText(1993, 4, 1, 2, source, japanese), "\x95\xbd\x90\xac");
    EXPECT_EQ(source.alternateDatesAsked.front(), std::make_tuple(1993, 4, 1, std::string("gg")));
    EXPECT_EQ(EraYearText(1993, 4, 1, 1, source), "5");
    EXPECT_EQ(EraYearText(1993, 4, 1, 2, source), "05");
    EXPECT_EQ(EraYearText(1993, 4, 1, 3, source), "0005");

    TDateLocaleSettings taiwan;
    taiwan.PrimaryLanguageId = 4;
    taiwan.SubLanguageId = 1;
    source.alternateDates["gg"] = "ABCD";
    EXPECT_EQ(EraNameText(2024, 1, 1, 1, source, taiwan), "CD");
    source.alternateDates["gg"] = std::string("AB\0CD", 5); // the text ends at its NUL
    EXPECT_EQ(EraNameText(2024, 1, 1, 1, source, taiwan), "AB");
    taiwan.SubLanguageId = 2;
    source.alternateDates["gg"] = "ABCD";
    EXPECT_EQ(EraNameText(2024, 1, 1, 1, source, taiwan), "ABCD");

    const FakeLocale silent;
    EXPECT_EQ(EraNameText(2024, 1, 1, 1, silent, japanese), "");
    EXPECT_EQ(EraYearText(2024, 1, 1, 1, silent), "");
}

} // namespace
