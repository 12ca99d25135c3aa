// The first stage of a format: the ISO week-date codes become quoted numbers.
#pragma once

#include "dates/Calendar.h"

#include <string>
#include <string_view>

// The format with every ISO code outside quotes (e, f, i, w) turned into its number, in double quotes.
std::string ReplaceIsoCodes(std::string_view format, DateTimeValue value);
