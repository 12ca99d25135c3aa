// The locale items that a strftime-described locale (POSIX) implies: the date and time separators, the
// short date pattern and the three hour items, translated from its date and time formats.
#pragma once

#include "os/Services.h"

#include <cstdint>
#include <optional>
#include <string>

// The item that the formats stand for; nothing when the formats do not say it or the item is not one
// they describe (the names and markers come from the locale directly).
std::optional<std::string> StrftimeLocaleItem(const Os::StrftimeFormats& formats, std::uint32_t item);
