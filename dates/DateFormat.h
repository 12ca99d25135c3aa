// The date format language: a format text and a date-time value give the text of a date placeholder.
#pragma once

#include "dates/Calendar.h"
#include "dates/LocaleSettings.h"

#include <cstddef>
#include <string>
#include <string_view>

// The most a rendered format writes; the rest is dropped.
inline constexpr std::size_t FormatBufferLimit = 256;

// The settings and the locale services a format is written with.
struct DateFormatLocale {
    const TDateLocaleSettings& settings;
    const Os::LocaleService& source;
};

// The format written for the value in the locale given; never fails.
std::string FormatDateText(std::string_view format, DateTimeValue value, const DateFormatLocale& locale);

// The format with its date, time and name codes written; at most FormatBufferLimit bytes.
std::string RenderDateFormat(std::string_view format, DateTimeValue value, const DateFormatLocale& locale);
