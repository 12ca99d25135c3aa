/*
 * Answers a locale item by reading the strftime date and time formats as text. StrftimeLocaleItem
 * first spells out the composite conversions, then hands the date format to FirstSeparator or
 * ShortDatePicture and the time format to FirstSeparator or HourItem. These step through the
 * format with ReadConversion, which moves the caller's position past one conversion at a time. No
 * result means that the formats do not tell, which differs from an empty text: the date format
 * "%d%m" does have a separator, an empty one.
 */
#include "dates/StrftimeItems.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// One conversion of a strftime format: its letter and whether a flag asked for no padding.
struct Conversion {
    char letter = 0;
    bool unpadded = false;
    bool zeroPadded = false;
};

// The format with the composite conversions spelt out; %r is the locale's 12-hour time format.
std::string ExpandComposites(std::string_view format, std::string_view twelveHourTime) {
    std::string result;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%' || at + 1 >= format.size()) {
            result += format[at];
            continue;
        }
        // Both characters are taken together, so the second half of "%%" is not read as the start
        // of a conversion. Only a letter right after the "%" is expanded: "%T" is, "%-T" is not.
        // The nested call for %r passes an empty 12-hour format, so a %r inside that format stays
        // as it is and the recursion ends there.
        const char letter = format[++at];
        if (letter == 'D')
            result += "%m/%d/%y";
        else if (letter == 'F')
            result += "%Y-%m-%d";
        else if (letter == 'T')
            result += "%H:%M:%S";
        else if (letter == 'R')
            result += "%H:%M";
        else if (letter == 'r' && !twelveHourTime.empty())
            result += ExpandComposites(twelveHourTime, {});
        else
            result.append({'%', letter});
    }
    return result;
}

// Reads the conversion that starts after the "%" at `at`; moves `at` past it.
Conversion ReadConversion(std::string_view format, std::size_t& at) {
    Conversion conversion;
    while (at < format.size() && std::strchr("-_0^#", format[at]) != nullptr) {
        conversion.unpadded = conversion.unpadded || format[at] == '-';
        conversion.zeroPadded = conversion.zeroPadded || format[at] == '0';
        ++at;
    }
    // Width digits and the E and O modifiers are skipped, so "%Ey" reads as y. If the format ends
    // here the letter stays 0, which the callers match to no conversion.
    while (at < format.size() &&
           ((format[at] >= '0' && format[at] <= '9') || format[at] == 'E' || format[at] == 'O'))
        ++at;
    if (at < format.size())
        conversion.letter = format[at++];
    return conversion;
}

// The date picture of a conversion; empty when the format language has none for it.
std::string DatePicture(const Conversion& conversion) {
    switch (conversion.letter) {
    case 'd':
        return conversion.unpadded ? "d" : "dd";
    // strftime pads %e with a blank, so it becomes the unpadded day unless the flag asks for
    // zeros: "%e" gives "d", "%0e" gives "dd".
    case 'e':
        return conversion.zeroPadded ? "dd" : "d";
    case 'm':
        return conversion.unpadded ? "M" : "MM";
    case 'y':
        return "yy";
    case 'Y':
        return "yyyy";
    case 'b':
    case 'h':
        return "MMM";
    case 'B':
        return "MMMM";
    case 'a':
        return "ddd";
    case 'A':
        return "dddd";
    default:
        return std::string();
    }
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Literal text of a format, quoted wherever it would read as a code.
void AppendLiteral(std::string& picture, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsAsciiLetter(text[at])) {
            const std::size_t start = at;
            while (at < text.size() && IsAsciiLetter(text[at]))
                ++at;
            // A run of letters shares one pair of quotes: " de " becomes " 'de' ".
            picture += '\'';
            picture.append(text.substr(start, at - start));
            picture += '\'';
        } else {
            if (text[at] == '\'')
                picture += "\"'\"";
            else if (text[at] == '"')
                picture += "'\"'";
            else
                picture += text[at];
            ++at;
        }
    }
}

// The short date pattern of D_FMT; nothing when it holds a conversion without a picture.
std::optional<std::string> ShortDatePicture(const std::string& format) {
    std::string picture;
    std::size_t at = 0;
    while (at < format.size()) {
        const std::size_t percent = std::min(format.find('%', at), format.size());
        AppendLiteral(picture, std::string_view(format).substr(at, percent - at));
        // True when no "%" is left, and also when one is the last character, which is then
        // dropped.
        if (percent + 1 >= format.size())
            break;
        at = percent + 1;
        if (format[at] == '%') {
            picture += '%';
            ++at;
            continue;
        }
        const std::string code = DatePicture(ReadConversion(format, at));
        // One conversion without a picture, such as %j, gives up the whole pattern, so that the
        // caller can ask the locale itself and does not get a date with a part missing.
        if (code.empty())
            return std::nullopt;
        picture += code;
    }
    return picture;
}

// The text between the first conversion of a format and the next one.
std::optional<std::string> FirstSeparator(const std::string& format) {
    std::size_t at = format.find('%');
    if (at == std::string::npos)
        return std::nullopt;
    ++at;
    ReadConversion(format, at);
    const std::size_t next = format.find('%', at);
    // Nothing follows the first conversion, so there is no separator to report. "%d.%m.%Y" gives
    // "."; without a second conversion the rest of the format is the result.
    if (next == std::string::npos && at >= format.size())
        return std::nullopt;
    return format.substr(at, (next == std::string::npos ? format.size() : next) - at);
}

// What T_FMT says about the hour: the 12/24-hour clock, the leading zero and where the marker stands.
struct HourStyle {
    bool twelveHour = false;
    bool leadingZero = false;
    bool markerFirst = false;
};

// The first hour conversion decides, and the marker counts as first only when it was met before
// that: "%I:%M %p" gives the 12-hour clock, a leading zero and the marker behind.
std::optional<HourStyle> TimeHourStyle(const std::string& format) {
    bool markerSeen = false;
    for (std::size_t at = format.find('%'); at != std::string::npos; at = format.find('%', at)) {
        ++at;
        const Conversion conversion = ReadConversion(format, at);
        switch (conversion.letter) {
        case 'p':
        case 'P':
            markerSeen = true;
            break;
        case 'H':
        case 'I':
            return HourStyle{conversion.letter == 'I', !conversion.unpadded, markerSeen};
        case 'k':
        case 'l':
            return HourStyle{conversion.letter == 'l', conversion.zeroPadded, markerSeen};
        default:
            break;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HourItem(const std::string& timeFormat, std::uint32_t item) {
    const std::optional<HourStyle> style = TimeHourStyle(timeFormat);
    if (!style)
        return std::nullopt;
    if (item == Os::LocaleItem::TimeFormat)
        return style->twelveHour ? "0" : "1";
    if (item == Os::LocaleItem::HourLeadingZero)
        return style->leadingZero ? "1" : "0";
    return style->markerFirst ? "1" : "0";
}

} // namespace

std::optional<std::string> StrftimeLocaleItem(const Os::StrftimeFormats& formats, std::uint32_t item) {
    // The helpers know only single conversions: a time format of "%T" would show them no hour and
    // no separator, while "%H:%M:%S" gives both.
    const std::string date = ExpandComposites(formats.date, formats.twelveHourTime);
    const std::string time = ExpandComposites(formats.time, formats.twelveHourTime);
    switch (item) {
    case Os::LocaleItem::DateSeparator:
        return FirstSeparator(date);
    case Os::LocaleItem::TimeSeparator:
        return FirstSeparator(time);
    case Os::LocaleItem::ShortDate:
        return ShortDatePicture(date);
    case Os::LocaleItem::TimeFormat:
    case Os::LocaleItem::HourLeadingZero:
    case Os::LocaleItem::TimeMarkerPosition:
        return HourItem(time, item);
    default:
        return std::nullopt;
    }
}
