// FormatDateText over any format and any value a date placeholder can produce: today's date and any
// time of day, shifted by any 32-bit number of days. It never fails and never writes past its area.
#include "dates/Calendar.h"
#include "dates/DateFormat.h"
#include "dates/LocaleSettings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8)
        return 0;
    std::int32_t days = 0;
    std::uint32_t millisecondOfDay = 0;
    std::memcpy(&days, data, 4);
    std::memcpy(&millisecondOfDay, data + 4, 4);
    millisecondOfDay %= 86400000u;
    const DateTimeValue today =
        DateFromParts(2026, 12, 15) + static_cast<double>(millisecondOfDay) / 86400000.0;
    const DateTimeValue value = ShiftByDays(today, days);
    const std::string format(reinterpret_cast<const char*>(data + 8), size - 8);
    // The ISO stage may lengthen the format; what is rendered is cut to the area.
    const TDateLocaleSettings settings;
    const DateFormatLocale locale{settings, Os::RealLocale()};
    if (RenderDateFormat(format, value, locale).size() > FormatBufferLimit)
        std::abort();
    (void)FormatDateText(format, value, locale);
    return 0;
}
