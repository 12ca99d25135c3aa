// What the locale's alternate calendars (the era calendars of East Asia) write: era names and years.
#pragma once

#include "dates/LocaleSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

// The era name and the year in the era of a date, from the locale's alternate calendar; "" when the
// locale has none. `run` is the length of the code that asks.
std::string EraNameText(std::uint16_t year, std::uint16_t month, std::uint16_t day, int run,
                        const Os::LocaleService& source, const TDateLocaleSettings& settings);
std::string EraYearText(std::uint16_t year, std::uint16_t month, std::uint16_t day, int run,
                        const Os::LocaleService& source);
