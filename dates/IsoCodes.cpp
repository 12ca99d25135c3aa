#include "dates/IsoCodes.h"

#include "dates/IsoWeek.h"
#include "dates/NumberText.h"
#include "util/TextRoutines.h"

namespace {

// The ISO week date and the day of the year, each worked out once, when a code first needs it.
class IsoValues {
public:
    explicit IsoValues(DateTimeValue value) : value(value) {}
    const IsoWeekDate& Week() {
        if (!haveWeek) {
            week = IsoWeekOf(value);
            haveWeek = true;
        }
        return week;
    }
    std::int64_t DayOfYear() {
        if (!haveOrdinal) {
            ordinal = OrdinalDayOf(value);
            haveOrdinal = true;
        }
        return ordinal.day;
    }

private:
    // Plain flags rather than std::optional: GCC 12 warns falsely about optionals of small structs.
    DateTimeValue value;
    IsoWeekDate week{};
    OrdinalDay ordinal{};
    bool haveWeek = false;
    bool haveOrdinal = false;
};

// How many bytes from `at` on are the letter in either case, at most `limit`.
std::size_t RunLength(std::string_view format, std::size_t at, char letter, std::size_t limit) {
    std::size_t run = 0;
    while (at + run < format.size() && run < limit && AsciiLower(format[at + run]) == letter)
        ++run;
    return run;
}

std::string Quoted(const std::string& number) {
    return "\"" + number + "\"";
}

// The two-digit ISO year, also for years before 1.
std::string TwoDigitYear(std::int32_t year) {
    return PaddedNumber((year % 100 + 100) % 100, 2);
}

} // namespace

std::string ReplaceIsoCodes(std::string_view format, DateTimeValue value) {
    IsoValues iso(value);
    std::string result;
    std::size_t at = 0;
    while (at < format.size()) {
        const char c = format[at];
        if (c == '"' || c == '\'') {
            // Quoted text, quotes included, stays as it is; without a closing quote the rest does.
            const std::size_t close = format.find(c, at + 1);
            const std::size_t end = close == std::string_view::npos ? format.size() : close + 1;
            result.append(format.substr(at, end - at));
            at = end;
            continue;
        }
        const char letter = AsciiLower(c);
        if (letter == 'e') {
            result += Quoted(std::to_string(iso.Week().weekday));
            at += 1;
        } else if (letter == 'f') {
            const std::size_t run = RunLength(format, at, 'f', 3);
            result += Quoted(PaddedNumber(iso.DayOfYear(), static_cast<int>(run)));
            at += run;
        } else if (letter == 'i') {
            const std::size_t run = RunLength(format, at, 'i', 4);
            const std::int32_t year = iso.Week().year;
            result += Quoted(run == 2 ? TwoDigitYear(year) : std::to_string(year));
            at += run;
        } else if (letter == 'w') {
            const std::size_t run = RunLength(format, at, 'w', 2);
            result += Quoted(PaddedNumber(iso.Week().week, static_cast<int>(run)));
            at += run;
        } else {
            result += c;
            at += 1;
        }
    }
    return result;
}
