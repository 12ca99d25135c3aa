// The user's regional conventions that the date codes write: names, separators, markers, patterns.
// Read once at start-up and handed down; the built-in values are the US English ones.
#pragma once

#include "os/Services.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TDateLocaleSettings {
    std::uint32_t LocaleId = 1033;
    int PrimaryLanguageId = 9;
    int SubLanguageId = 1;
    std::array<bool, 256> LeadByteSet{};
    char DateSeparatorChar = '/'; // NUL: write nothing
    std::string ShortDatePattern = "m/d/yy";
    std::string LongDatePattern = "mmmm d, yyyy";
    char TimeSeparatorChar = ':'; // NUL: write nothing
    std::string AmMarker = "am";
    std::string PmMarker = "pm";
    std::string ShortTimePattern = "h:mm AMPM";
    std::string LongTimePattern = "h:mm:ss AMPM";
    // Entries 1 to 12; entry 0 stays empty.
    std::array<std::string, 13> MonthShortNames{"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 13> MonthFullNames{"",        "January",  "February", "March",  "April",
                                               "May",     "June",     "July",     "August", "September",
                                               "October", "November", "December"};
    // Entries 1 (Sunday) to 7 (Saturday); entry 0 stays empty.
    std::array<std::string, 8> WeekdayShortNames{"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 8> WeekdayFullNames{"",          "Sunday",   "Monday", "Tuesday",
                                                "Wednesday", "Thursday", "Friday", "Saturday"};

    bool IsLeadByte(char c) const { return LeadByteSet[static_cast<unsigned char>(c)]; }
    bool operator==(const TDateLocaleSettings&) const = default;
};

// The settings that a locale source gives, every item it cannot give at its built-in value.
TDateLocaleSettings ReadDateLocaleSettings(const Os::LocaleService& source);

// A locale date pattern made fit for the format language: era years for the era calendars, no era
// codes for the East Asian languages otherwise.
std::string AdaptDatePattern(std::string_view pattern, const Os::LocaleService& source,
                             const TDateLocaleSettings& settings);

// An item's text as a 256-character buffer holds it; `fallback` when the locale cannot give it.
std::string LocaleText(const Os::LocaleService& source, std::uint32_t locale, std::uint32_t item,
                       std::string_view fallback);
// An item read as a decimal integer; `fallback` when it is no number or cannot be given.
long long LocaleNumber(const Os::LocaleService& source, std::uint32_t locale, std::uint32_t item,
                       long long fallback);
// An item of one character; `fallback` when it has more or cannot be given, NUL when it is empty.
char LocaleChar(const Os::LocaleService& source, std::uint32_t locale, std::uint32_t item, char fallback);
