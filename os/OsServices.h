// What the operating system gives Fillvar without reading or writing anything a user can see: error
// texts, the program's arguments, key folding, the clock and the locale, and the start and end of the
// process. Files, the environment, the console streams and child processes are services (os/Services.h).
// The build picks one platform's implementation (the files of os/posix or os/win32); nothing here names
// a platform type. The os/ folder is the bottom layer: it includes nothing from the folders above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Os {

// Error code of the last failed call, as the platform numbers it (errno or GetLastError).
using ErrorCode = std::uint32_t;

// The system's message for an error code, in the two forms Fillvar shows it in (both "" when the system
// has no message for the code):
// - ErrorText: as file messages quote it, trimmed (TrimmedErrorText), and a failed console write as it
//   is; on Windows read into 256 characters, so a longer message gives "";
// - ErrorTextLine: as a failed child start shows it on a line of its own: whole (up to 511 characters
//   on Windows) and ending in a line break, which POSIX adds as the CR LF Windows's messages carry.
std::string ErrorText(ErrorCode code);
std::string ErrorTextLine(ErrorCode code);

// Readies this process for the run, first thing in main: whatever the platform needs of the arguments,
// the locale, the console streams and the signals. It starts no process; the process service does.
void PrepareProcess(int argc, char** argv);

// Number of program arguments after argument 0.
int ArgumentCount();
// Argument `index` (1-based); index 0 or below gives the executable's full path; past the end, "".
std::string ArgumentText(int index);

// True where "/?" is how a user asks a program for help (Windows); elsewhere it is a file name.
bool HelpBySlashQuestion();

// True where the environment may hold names that differ only in letter case (POSIX: http_proxy and
// HTTP_PROXY side by side); false where the system keeps such names one variable (Windows).
bool EnvironmentNamesDifferInCase();

// Asks the system to provide the memory of [begin, begin + size), about to be written, at once: many
// pages then cost one call instead of a fault each. Only a hint; nothing depends on it.
void PrefaultMemory(void* begin, std::size_t size);

// A form of the key that is equal for two keys exactly when they are the same key: equal without
// regard to letter case, by the user's locale.
std::string FoldedKey(std::string_view key);

// The local date and time of day, to the millisecond, as the system clock shows them now.
struct LocalTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;
};
LocalTime ReadLocalTime();

// The numbers of the locale items a LocaleSource is asked for (the Windows LOCALE_* constants).
namespace LocaleItem {
inline constexpr std::uint32_t DateSeparator = 29;
inline constexpr std::uint32_t TimeSeparator = 30;
inline constexpr std::uint32_t ShortDate = 31;
inline constexpr std::uint32_t LongDate = 32;
inline constexpr std::uint32_t TimeFormat = 35;      // 0 = 12-hour clock
inline constexpr std::uint32_t HourLeadingZero = 37; // not 0 = "hh"
inline constexpr std::uint32_t AmMarker = 40;
inline constexpr std::uint32_t PmMarker = 41;
inline constexpr std::uint32_t DayName1 = 42;        // Monday; 43 to 48 follow, 48 is Sunday
inline constexpr std::uint32_t ShortDayName1 = 49;   // Monday; 50 to 55 follow
inline constexpr std::uint32_t MonthName1 = 56;      // January; 57 to 67 follow
inline constexpr std::uint32_t ShortMonthName1 = 68; // January; 69 to 79 follow
inline constexpr std::uint32_t AnsiCodePage = 4100;
inline constexpr std::uint32_t TimeMarkerPosition = 4101; // not 0 = marker before the time
inline constexpr std::uint32_t CalendarType = 4105;
} // namespace LocaleItem

// The date and time formats of a locale that describes them as strftime formats (POSIX's D_FMT, T_FMT
// and T_FMT_AMPM); the date settings translate them into the items they stand for.
struct StrftimeFormats {
    std::string date;
    std::string time;
    std::string twelveHourTime;
};

// The user's regional settings as the date settings ask for them. Items carry the numbers of
// LocaleItem. An item the locale cannot give is std::nullopt; one it gives as empty is "".
class LocaleSource {
public:
    virtual ~LocaleSource() = default;
    // The locale the thread works in; 0 when there is none.
    virtual std::uint32_t ThreadLocale() const = 0;
    // The whole text of an item.
    virtual std::optional<std::string> LocaleInfo(std::uint32_t locale, std::uint32_t item) const = 0;
    // The locale's strftime formats, where it has them; the items they stand for (the separators, the
    // short date and the three hour items) are then read from them rather than from LocaleInfo.
    virtual std::optional<StrftimeFormats> TimeFormats() const { return std::nullopt; }
    // The system's ANSI code page.
    virtual std::uint32_t AnsiCodePage() const = 0;
    // The lead-byte ranges (first, last) of a code page; none for a single-byte one.
    virtual std::vector<std::pair<std::uint8_t, std::uint8_t>>
    LeadByteRanges(std::uint32_t codePage) const = 0;
    // A date written with `picture` ("gg", "yy", "yyyy") in the alternate calendar of the thread's locale.
    virtual std::optional<std::string> AlternateCalendarDate(std::uint16_t year, std::uint16_t month,
                                                             std::uint16_t day,
                                                             const std::string& picture) const = 0;
};
// The source that reads the user's locale.
const LocaleSource& UserLocale();

// Ends the process with the 32-bit code; the platform may cut it to fewer bits.
[[noreturn]] void ExitProcess(std::uint32_t code);

// True for the error of a write to a pipe whose reader has gone (EPIPE, ERROR_NO_DATA, ...).
bool IsClosedPipe(ErrorCode code);
// Ends the process as command-line tools end when the reader of their output stops: on POSIX by
// SIGPIPE; on Windows, which has no such signal, with ExitGenerationError's code and no word.
[[noreturn]] void ExitForClosedPipe();

} // namespace Os
