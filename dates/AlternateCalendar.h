// What the locale's alternate calendars (the era calendars of East Asia) add to the date settings.
#pragma once

#include "dates/LocaleSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

// A locale date pattern made fit for the format language: era years for the era calendars, no era
// codes for the East Asian languages otherwise.
std::string AdaptDatePattern(std::string_view pattern, const Os::LocaleSource& source,
                             const TDateLocaleSettings& settings);

// The era name and the year in the era of a date, from the locale's alternate calendar; "" when the
// locale has none. `run` is the length of the code that asks.
std::string EraNameText(std::uint16_t year, std::uint16_t month, std::uint16_t day, int run,
                        const Os::LocaleSource& source, const TDateLocaleSettings& settings);
std::string EraYearText(std::uint16_t year, std::uint16_t month, std::uint16_t day, int run,
                        const Os::LocaleSource& source);
