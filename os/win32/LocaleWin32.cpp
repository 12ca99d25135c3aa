// The user's regional settings on Windows: the thread's locale asked item by item.
#include "os/Services.h"

#include <windows.h>

namespace {

class Win32Locale final : public Os::LocaleService {
public:
    std::uint32_t ThreadLocale() const override { return GetThreadLocale(); }

    std::optional<std::string> LocaleInfo(std::uint32_t locale, std::uint32_t item) const override {
        // The first call tells the size the whole text needs, terminating NUL included.
        const int size = GetLocaleInfoA(locale, item, nullptr, 0);
        if (size <= 0)
            return std::nullopt;
        std::string text(static_cast<std::size_t>(size), '\0');
        const int length = GetLocaleInfoA(locale, item, text.data(), size);
        if (length <= 0)
            return std::nullopt;
        text.resize(static_cast<std::size_t>(length) - 1);
        return text;
    }

    std::uint32_t AnsiCodePage() const override { return GetACP(); }

    std::vector<std::pair<std::uint8_t, std::uint8_t>> LeadByteRanges(std::uint32_t codePage) const override {
        std::vector<std::pair<std::uint8_t, std::uint8_t>> ranges;
        CPINFO information{};
        if (!GetCPInfo(codePage, &information))
            return ranges;
        // Pairs of first and last byte, ended by a pair of zeros.
        for (std::size_t at = 0; at + 1 < MAX_LEADBYTES && information.LeadByte[at] != 0; at += 2)
            ranges.emplace_back(information.LeadByte[at], information.LeadByte[at + 1]);
        return ranges;
    }

    std::optional<std::string> AlternateCalendarDate(std::uint16_t year, std::uint16_t month,
                                                     std::uint16_t day,
                                                     const std::string& picture) const override {
        SYSTEMTIME date{};
        date.wYear = year;
        date.wMonth = month;
        date.wDay = day;
        char text[256];
        const int length = GetDateFormatA(GetThreadLocale(), DATE_USE_ALT_CALENDAR, &date, picture.c_str(),
                                          text, sizeof text);
        if (length <= 0)
            return std::nullopt;
        return std::string(text);
    }
};

} // namespace

namespace Os {

const LocaleService& RealLocale() {
    static const Win32Locale locale;
    return locale;
}

} // namespace Os
