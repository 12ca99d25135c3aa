/*
 * Gathers what date formatting needs to know about a locale into one TDateLocaleSettings, with a
 * fallback for items that are missing or unusable. Each item is looked up through Item, which
 * prefers the strftime formats, and ItemThatFits, which rejects overlong text; LocaleText,
 * LocaleNumber and LocaleChar add the fallbacks on top. ReadDateLocaleSettings runs the steps in a
 * fixed order, because the language decides whether lead bytes are read, and both are used when
 * the date patterns are adapted.
 */
#include "dates/LocaleSettings.h"

#include "dates/StrftimeItems.h"
#include "util/TextRoutines.h"

#include <charconv>
#include <cstddef>

namespace {

// Items are asked into buffers of this many characters, the terminating NUL included.
constexpr std::size_t TextBufferSize = 256;
// Room for one character and the NUL, so a separator of two or more bytes counts as missing.
constexpr std::size_t CharBufferSize = 2;
constexpr std::size_t CodePageBufferSize = 7;

// An item from the locale's strftime formats where it has them and they say it, else from the locale.
std::optional<std::string> Item(const Os::LocaleService& source, std::uint32_t locale, std::uint32_t item) {
    // Having strftime formats is not enough: an item they cannot express still goes to LocaleInfo.
    if (const std::optional<Os::StrftimeFormats> formats = source.TimeFormats())
        if (std::optional<std::string> text = StrftimeLocaleItem(*formats, item))
            return text;
    return source.LocaleInfo(locale, item);
}

std::optional<std::string> ItemThatFits(const Os::LocaleService& source, std::uint32_t locale,
                                        std::uint32_t item, std::size_t bufferSize) {
    std::optional<std::string> text = Item(source, locale, item);
    // Text that is too long is dropped, not cut. The NUL needs a place too, so a buffer of 256
    // takes at most 255 characters.
    if (text && text->size() >= bufferSize)
        return std::nullopt;
    return text;
}

// A decimal integer with an optional sign and nothing else.
std::optional<long long> DecimalNumber(std::string_view text) {
    long long number = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus sign but no plus, so the plus is skipped by hand.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, number);
    // The number must fill the whole text: "12a", " 12", an empty text and a value too large for
    // long long all give nothing.
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return number;
}

// For the languages listed, ReadLeadBytes returns at once and leaves the lead byte set as it was
// constructed.
bool HasSingleByteCodePage(int primaryLanguage) {
    switch (primaryLanguage) {
    case 0:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 16:
    case 19:
    case 20:
    case 22:
    case 29:
        return true;
    default:
        return false;
    }
}

void ReadIdentity(const Os::LocaleService& source, TDateLocaleSettings& settings) {
    const std::uint32_t locale = source.ThreadLocale();
    // Without a thread locale, 1033 stands in, so LocaleId is never 0.
    settings.LocaleId = locale == 0 ? 1033 : locale;
    // The low ten bits are the primary language and the next six the sublanguage: 1041 gives 17
    // and 1. When the low 16 bits are all zero, both ids keep their initial values.
    if ((settings.LocaleId & 0xFFFF) != 0) {
        settings.PrimaryLanguageId = static_cast<int>(settings.LocaleId & 0x3FF);
        settings.SubLanguageId = static_cast<int>((settings.LocaleId >> 10) & 0x3F);
    }
}

void ReadLeadBytes(const Os::LocaleService& source, TDateLocaleSettings& settings) {
    if (HasSingleByteCodePage(settings.PrimaryLanguageId))
        return;
    const std::optional<std::string> codePageText =
        ItemThatFits(source, settings.LocaleId, Os::LocaleItem::AnsiCodePage, CodePageBufferSize);
    // A code page that is missing, too long or not a number leaves the choice to the service's own
    // AnsiCodePage.
    const std::optional<long long> codePage = DecimalNumber(codePageText.value_or(""));
    const auto ranges =
        source.LeadByteRanges(codePage ? static_cast<std::uint32_t>(*codePage) : source.AnsiCodePage());
    // A code page names at most six ranges; a pair 0, 0 ends them.
    for (std::size_t i = 0; i < ranges.size() && i < 6; ++i) {
        const auto [first, last] = ranges[i];
        if (first == 0 && last == 0)
            break;
        // The counter is wider than a byte, so a range that ends at 255 still ends the loop.
        for (unsigned byte = first; byte <= last; ++byte)
            settings.LeadByteSet[byte] = true;
    }
}

// An empty or missing name keeps its English one.
void ReadName(const Os::LocaleService& source, std::uint32_t locale, std::uint32_t item, std::string& name) {
    // The empty fallback makes a missing name look like an empty one, so a single test covers
    // both.
    std::string text = LocaleText(source, locale, item, "");
    if (!text.empty())
        name = std::move(text);
}

void ReadNames(const Os::LocaleService& source, std::uint32_t locale, TDateLocaleSettings& settings) {
    // The name tables are used from index 1, while the items count up from the January one, hence
    // the -1 + i.
    for (std::uint32_t i = 1; i <= 12; ++i) {
        ReadName(source, locale, Os::LocaleItem::ShortMonthName1 - 1 + i, settings.MonthShortNames[i]);
        ReadName(source, locale, Os::LocaleItem::MonthName1 - 1 + i, settings.MonthFullNames[i]);
    }
    // The tables start with Sunday, the locale's day items with Monday.
    for (std::uint32_t i = 1; i <= 7; ++i) {
        // Sunday, i = 1, gives k = 6, the last day item; Monday, i = 2, gives 0 and Saturday, i =
        // 7, gives 5.
        const std::uint32_t k = (i + 5) % 7;
        ReadName(source, locale, Os::LocaleItem::ShortDayName1 + k, settings.WeekdayShortNames[i]);
        ReadName(source, locale, Os::LocaleItem::DayName1 + k, settings.WeekdayFullNames[i]);
    }
}

// The locale's own time pattern is not used: the patterns are composed from three switches.
void ComposeTimePatterns(const Os::LocaleService& source, std::uint32_t locale,
                         TDateLocaleSettings& settings) {
    // All three switches fall back to 0, so a locale that answers none of them gets "h:mm AMPM"
    // and "h:mm:ss AMPM".
    const std::string hour =
        LocaleNumber(source, locale, Os::LocaleItem::HourLeadingZero, 0) != 0 ? "hh" : "h";
    std::string prefix;
    std::string suffix;
    if (LocaleNumber(source, locale, Os::LocaleItem::TimeFormat, 0) == 0) {
        if (LocaleNumber(source, locale, Os::LocaleItem::TimeMarkerPosition, 0) != 0)
            prefix = "AMPM ";
        else
            suffix = " AMPM";
    }
    settings.ShortTimePattern = prefix + hour + ":mm" + suffix;
    settings.LongTimePattern = prefix + hour + ":mm:ss" + suffix;
}

bool IsEraCalendar(long long calendarType) {
    return calendarType >= 3 && calendarType <= 5;
}

// Years become years of the era: gg -> ggg, yyyy -> eeee, yy -> ee, y -> e.
std::string EraYearPattern(std::string_view pattern, const TDateLocaleSettings& settings) {
    struct Rewrite {
        std::string_view from;
        std::string_view to;
    };
    static constexpr Rewrite Rewrites[] = {{"gg", "ggg"}, {"yyyy", "eeee"}, {"yy", "ee"}, {"y", "e"}};
    std::string result;
    std::size_t at = 0;
    while (at < pattern.size()) {
        // A lead byte and its follower are copied together, since the follower may have the same
        // code as "y" or "g" without being that letter. If the lead byte comes last, substr gives
        // just that byte and the loop ends.
        if (settings.IsLeadByte(pattern[at])) {
            result.append(pattern.substr(at, 2));
            at += 2;
            continue;
        }
        bool rewritten = false;
        for (const Rewrite& rewrite : Rewrites) {
            if (StartsWithIgnoringCase(pattern.substr(at), rewrite.from)) {
                result += rewrite.to;
                at += rewrite.from.size();
                rewritten = true;
                break;
            }
        }
        if (!rewritten)
            result += pattern[at++];
    }
    return result;
}

std::string WithoutEraCodes(std::string_view pattern) {
    std::string result;
    for (const char c : pattern)
        if (c != 'g' && c != 'G')
            result += c;
    return result;
}

} // namespace

std::string LocaleText(const Os::LocaleService& source, std::uint32_t locale, std::uint32_t item,
                       std::string_view fallback) {
    // The fallback is for items that are missing or too long; an item that is present but empty
    // comes back empty.
    std::optional<std::string> text = ItemThatFits(source, locale, item, TextBufferSize);
    return text ? std::move(*text) : std::string(fallback);
}

long long LocaleNumber(const Os::LocaleService& source, std::uint32_t locale, std::uint32_t item,
                       long long fallback) {
    // The fallback serves twice: as text for a missing item, which parses back to the same number,
    // and through value_or for text that is no number.
    return DecimalNumber(LocaleText(source, locale, item, std::to_string(fallback))).value_or(fallback);
}

char LocaleChar(const Os::LocaleService& source, std::uint32_t locale, std::uint32_t item, char fallback) {
    const std::optional<std::string> text = ItemThatFits(source, locale, item, CharBufferSize);
    if (!text)
        return fallback;
    // An empty item gives NUL, which callers can tell apart from the fallback of a missing one.
    return text->empty() ? '\0' : (*text)[0];
}

std::string AdaptDatePattern(std::string_view pattern, const Os::LocaleService& source,
                             const TDateLocaleSettings& settings) {
    // The fallback 1 lies outside the era range, so a locale that names no calendar type does not
    // get era years.
    if (IsEraCalendar(LocaleNumber(source, source.ThreadLocale(), Os::LocaleItem::CalendarType, 1)))
        return EraYearPattern(pattern, settings);
    const int language = settings.PrimaryLanguageId;
    // Without an era calendar, patterns of these languages lose their "g" codes and those of other
    // languages stay unchanged.
    if (language == 4 || language == 17 || language == 18)
        return WithoutEraCodes(pattern);
    return std::string(pattern);
}

TDateLocaleSettings ReadDateLocaleSettings(const Os::LocaleService& source) {
    TDateLocaleSettings settings;
    // Must come first: ReadLeadBytes uses the LocaleId and PrimaryLanguageId set here, and
    // AdaptDatePattern uses the language as well.
    ReadIdentity(source, settings);
    ReadLeadBytes(source, settings);
    // This is the thread's locale as the service reports it, so it can be 0 where LocaleId holds
    // 1033.
    const std::uint32_t locale = source.ThreadLocale();
    ReadNames(source, locale, settings);
    settings.DateSeparatorChar = LocaleChar(source, locale, Os::LocaleItem::DateSeparator, '/');
    // The lead byte set must be filled by now, because EraYearPattern steps through the pattern
    // with it.
    settings.ShortDatePattern =
        AdaptDatePattern(LocaleText(source, locale, Os::LocaleItem::ShortDate, "m/d/yy"), source, settings);
    settings.LongDatePattern = AdaptDatePattern(
        LocaleText(source, locale, Os::LocaleItem::LongDate, "mmmm d, yyyy"), source, settings);
    settings.TimeSeparatorChar = LocaleChar(source, locale, Os::LocaleItem::TimeSeparator, ':');
    settings.AmMarker = LocaleText(source, locale, Os::LocaleItem::AmMarker, "am");
    settings.PmMarker = LocaleText(source, locale, Os::LocaleItem::PmMarker, "pm");
    ComposeTimePatterns(source, locale, settings);
    return settings;
}
