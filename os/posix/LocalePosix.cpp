// The user's locale on POSIX: items from nl_langinfo of the locale set at start-up. The C and POSIX
// locales answer nothing, so the built-in settings hold there.
#include "os/OsServices.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <string_view>

namespace {

bool IsPlainCLocale() {
    const char* name = std::setlocale(LC_TIME, nullptr);
    if (name == nullptr)
        return true;
    const std::string_view view(name);
    return view == "C" || view == "POSIX" || view.starts_with("C.");
}

// Primary language numbers of the languages a POSIX locale name begins with.
std::uint32_t PrimaryLanguageOf(std::string_view language) {
    struct Language {
        std::string_view code;
        std::uint32_t id;
    };
    static constexpr Language Languages[] = {
        {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},  {"el", 8},
        {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"hu", 14}, {"is", 15}, {"it", 16},
        {"ja", 17}, {"ko", 18}, {"nl", 19}, {"nb", 20}, {"nn", 20}, {"no", 20}, {"pl", 21}, {"pt", 22},
        {"ro", 24}, {"ru", 25}, {"hr", 26}, {"sk", 27}, {"sq", 28}, {"sv", 29}, {"th", 30}, {"tr", 31},
        {"id", 33}, {"uk", 34}, {"sl", 36}, {"et", 37}, {"lv", 38}, {"lt", 39}, {"vi", 42},
    };
    for (const Language& entry : Languages)
        if (entry.code == language)
            return entry.id;
    return 0;
}

// One conversion of a strftime format: its letter and whether a flag asked for no padding.
struct Conversion {
    char letter = 0;
    bool unpadded = false;
    bool zeroPadded = false;
};

// The format with the composite conversions spelt out.
std::string ExpandComposites(std::string_view format, bool expandTwelveHour = true) {
    std::string result;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%' || at + 1 >= format.size()) {
            result += format[at];
            continue;
        }
        const char letter = format[++at];
        if (letter == 'D')
            result += "%m/%d/%y";
        else if (letter == 'F')
            result += "%Y-%m-%d";
        else if (letter == 'T')
            result += "%H:%M:%S";
        else if (letter == 'R')
            result += "%H:%M";
        else if (letter == 'r' && expandTwelveHour)
            result += ExpandComposites(nl_langinfo(T_FMT_AMPM), false);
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
std::optional<std::string> ShortDatePicture() {
    const std::string format = ExpandComposites(nl_langinfo(D_FMT));
    std::string picture;
    std::size_t at = 0;
    while (at < format.size()) {
        const std::size_t percent = std::min(format.find('%', at), format.size());
        AppendLiteral(picture, std::string_view(format).substr(at, percent - at));
        if (percent + 1 >= format.size())
            break;
        at = percent + 1;
        if (format[at] == '%') {
            picture += '%';
            ++at;
            continue;
        }
        const std::string code = DatePicture(ReadConversion(format, at));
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

std::optional<HourStyle> TimeHourStyle() {
    const std::string format = ExpandComposites(nl_langinfo(T_FMT));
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

std::optional<std::string> HourItem(std::uint32_t item) {
    const std::optional<HourStyle> style = TimeHourStyle();
    if (!style)
        return std::nullopt;
    if (item == 35)
        return style->twelveHour ? "0" : "1";
    if (item == 37)
        return style->leadingZero ? "1" : "0";
    return style->markerFirst ? "1" : "0";
}

// Day items count from Monday, nl_langinfo's days from Sunday.
nl_item DayItem(nl_item sunday, std::uint32_t mondayBased) {
    return static_cast<nl_item>(sunday + static_cast<nl_item>((mondayBased + 1) % 7));
}

std::optional<std::string> NameItem(std::uint32_t item) {
    if (item >= 42 && item <= 48)
        return nl_langinfo(DayItem(DAY_1, item - 42));
    if (item >= 49 && item <= 55)
        return nl_langinfo(DayItem(ABDAY_1, item - 49));
    if (item >= 56 && item <= 67)
        return nl_langinfo(static_cast<nl_item>(MON_1 + static_cast<nl_item>(item - 56)));
    if (item >= 68 && item <= 79)
        return nl_langinfo(static_cast<nl_item>(ABMON_1 + static_cast<nl_item>(item - 68)));
    return std::nullopt;
}

class PosixLocale final : public Os::LocaleSource {
public:
    std::uint32_t ThreadLocale() const override {
        if (IsPlainCLocale())
            return 0;
        const std::string_view name = std::setlocale(LC_TIME, nullptr);
        const std::uint32_t language = PrimaryLanguageOf(name.substr(0, name.find_first_of("_.@")));
        // Sub-language 1 is each language's default; an unknown language is the user's default locale.
        return language == 0 ? 0x0400 : language | (1u << 10);
    }

    std::optional<std::string> LocaleInfo(std::uint32_t, std::uint32_t item) const override {
        if (IsPlainCLocale())
            return std::nullopt;
        switch (item) {
        case 29:
            return FirstSeparator(ExpandComposites(nl_langinfo(D_FMT)));
        case 30:
            return FirstSeparator(ExpandComposites(nl_langinfo(T_FMT)));
        case 31:
            return ShortDatePicture();
        case 35:
        case 37:
        case 4101:
            return HourItem(item);
        case 40:
            return nl_langinfo(AM_STR);
        case 41:
            return nl_langinfo(PM_STR);
        default:
            return NameItem(item);
        }
    }

    std::uint32_t AnsiCodePage() const override { return 0; }

    // POSIX names no lead bytes: a byte that the character set reads as the start of an unfinished
    // character is one, in a double-byte set. UTF-8 characters are copied byte by byte anyway.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> LeadByteRanges(std::uint32_t) const override {
        std::vector<std::pair<std::uint8_t, std::uint8_t>> ranges;
        if (MB_CUR_MAX <= 1 || std::string_view(nl_langinfo(CODESET)) == "UTF-8")
            return ranges;
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            const char c = static_cast<char>(byte);
            std::mbstate_t state{};
            wchar_t wide = 0;
            if (std::mbrtowc(&wide, &c, 1, &state) != static_cast<std::size_t>(-2))
                continue;
            if (!ranges.empty() && ranges.back().second == byte - 1)
                ranges.back().second = static_cast<std::uint8_t>(byte);
            else
                ranges.emplace_back(static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(byte));
        }
        return ranges;
    }

    std::optional<std::string> AlternateCalendarDate(std::uint16_t, std::uint16_t, std::uint16_t,
                                                     const std::string&) const override {
        return std::nullopt;
    }
};

} // namespace

namespace Os {

const LocaleSource& UserLocale() {
    static const PosixLocale locale;
    return locale;
}

} // namespace Os
