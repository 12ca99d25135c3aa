// The user's locale on POSIX: names, markers and the strftime date and time formats from nl_langinfo
// of the locale set at start-up. The C and POSIX locales answer nothing, so the built-in settings hold
// there.
#include "os/Services.h"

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

// Day items count from Monday, nl_langinfo's days from Sunday.
nl_item DayItem(nl_item sunday, std::uint32_t mondayBased) {
    return static_cast<nl_item>(sunday + static_cast<nl_item>((mondayBased + 1) % 7));
}

// A day or month name item; nothing for any other item.
std::optional<std::string> NameItem(std::uint32_t item) {
    using namespace Os::LocaleItem;
    if (item >= DayName1 && item < DayName1 + 7)
        return nl_langinfo(DayItem(DAY_1, item - DayName1));
    if (item >= ShortDayName1 && item < ShortDayName1 + 7)
        return nl_langinfo(DayItem(ABDAY_1, item - ShortDayName1));
    if (item >= MonthName1 && item < MonthName1 + 12)
        return nl_langinfo(static_cast<nl_item>(MON_1 + static_cast<nl_item>(item - MonthName1)));
    if (item >= ShortMonthName1 && item < ShortMonthName1 + 12)
        return nl_langinfo(static_cast<nl_item>(ABMON_1 + static_cast<nl_item>(item - ShortMonthName1)));
    return std::nullopt;
}

class PosixLocale final : public Os::LocaleService {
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
        case Os::LocaleItem::AmMarker:
            return nl_langinfo(AM_STR);
        case Os::LocaleItem::PmMarker:
            return nl_langinfo(PM_STR);
        default:
            return NameItem(item);
        }
    }

    std::optional<Os::StrftimeFormats> TimeFormats() const override {
        if (IsPlainCLocale())
            return std::nullopt;
        return Os::StrftimeFormats{nl_langinfo(D_FMT), nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM)};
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

const LocaleService& RealLocale() {
    static const PosixLocale locale;
    return locale;
}

} // namespace Os
