// Small text routines shared by the loaders and the listing.
#pragma once

#include <string>
#include <string_view>

// The text followed by blanks up to `width` characters; a longer text is returned whole.
std::string PadRight(std::string_view text, std::size_t width);

// The text without every character of code 32 or less at either end (a view into `text`).
std::string_view TrimBlanks(std::string_view text);

// The system's text for an error code without trailing blanks, line breaks and periods.
std::string TrimmedErrorText(unsigned long code);
