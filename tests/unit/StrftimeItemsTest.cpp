#include "dates/StrftimeItems.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Os::LocaleItem;

struct ItemCase {
    Os::StrftimeFormats formats;
    std::uint32_t item;
    std::optional<std::string> expected;
};

TEST(StrftimeItems, TranslatesTheFormatsIntoTheItemsTheyStandFor) {
    const Os::StrftimeFormats us{"%m/%d/%Y", "%r", "%I:%M:%S %p"};
    const Os::StrftimeFormats german{"%d.%m.%Y", "%T", ""};
    const Os::StrftimeFormats korean{"%Y년 %m월 %d일", "%p %I시 %M분 %S초", ""};
    const std::vector<ItemCase> cases{
        // Separators: the text between the first conversion and the next one.
        {us, DateSeparator, "/"},
        {us, TimeSeparator, ":"},
        {german, DateSeparator, "."},
        {{"%F", "%H:%M", ""}, DateSeparator, "-"},
        {{"%Y%m%d", "%H%M", ""}, DateSeparator, ""},
        {{"%d", "%H", ""}, DateSeparator, std::nullopt},
        {korean, DateSeparator, "년 "},
        // The short date: codes translated, letters quoted, quotes kept apart, other text copied.
        {us, ShortDate, "MM/dd/yyyy"},
        {german, ShortDate, "dd.MM.yyyy"},
        {{"%D", "", ""}, ShortDate, "MM/dd/yy"},
        {{"%e-%-m-%y", "", ""}, ShortDate, "d-M-yy"},
        {{"%0e %b %Y", "", ""}, ShortDate, "dd MMM yyyy"},
        {{"%A %d de %B", "", ""}, ShortDate, "dddd dd 'de' MMMM"},
        {{"%d'%m\"%Y %%", "", ""}, ShortDate, "dd\"'\"MM'\"'yyyy %"},
        {korean, ShortDate, "yyyy년 MM월 dd일"},
        {{"%d/%j", "", ""}, ShortDate, std::nullopt}, // no picture for the day of the year
        // The hour: 12 or 24 hours, the leading zero, the marker's place; %r is the 12-hour format.
        {us, TimeFormat, "0"},
        {us, HourLeadingZero, "1"},
        {us, TimeMarkerPosition, "0"},
        {german, TimeFormat, "1"},
        {german, HourLeadingZero, "1"},
        {{"", "%k:%M", ""}, HourLeadingZero, "0"},
        {{"", "%l:%M %p", ""}, TimeFormat, "0"},
        {{"", "%l:%M %p", ""}, HourLeadingZero, "0"},
        {{"", "%-H:%M", ""}, HourLeadingZero, "0"},
        {korean, TimeFormat, "0"},
        {korean, TimeMarkerPosition, "1"},
        {{"", "%M:%S", ""}, TimeFormat, std::nullopt},
        // Names and markers are not the formats' business.
        {us, MonthName1, std::nullopt},
        {us, AmMarker, std::nullopt},
    };
    for (const ItemCase& c : cases)
        EXPECT_EQ(StrftimeLocaleItem(c.formats, c.item), c.expected)
            << c.formats.date << " | " << c.formats.time << " item " << c.item;
}

} // namespace
