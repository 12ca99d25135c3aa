// What the system gives Fillvar: files, the environment, the console streams, child processes, the
// clock and the user's locale, each as one interface. main takes the platform's own (RealServices) and
// hands them down in one Services value; the core reaches the system only through it, so a test can
// stand in for any of them (tests/unit/FakeServices.h). Each platform implements them (os/posix,
// os/win32); the file service is portable (FileService.cpp) over the platform's file calls
// (PlatformFiles.h). What needs no stand-in is in Platform.h; the process's start and end in Process.h.
#pragma once

#include "os/Platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Os {

// An output file being written. Where the bytes go until it is committed (a temporary file beside the
// target, a spool held apart from it, or the target itself when that is a stream or device) is the
// business of whoever created it, kept in a state of its own kind; destroying that state discards what
// was not committed.
struct OutputFileState {
    virtual ~OutputFileState() = default;
};
struct OutputFile {
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    std::unique_ptr<OutputFileState> state; // set by CreateOutputFile, failed or not
};
// How much of the new text a file written in place held when its commit failed after the first old
// byte changed: all of it (only the sync or the close failed), or the start, as far as it was written.
enum class Overwritten { No, Whole, Partly };
// Why an output file could not be finished: the error code, and whether writing the bytes failed (as
// opposed to putting the file in place), or the file is in place but may not have reached the disk
// (syncing its folder, or the file written in place, failed), or it was overwritten only in part.
struct [[nodiscard]] OutputFailure {
    ErrorCode code = 0;
    bool inWriting = false;
    bool placed = false;
    Overwritten overwritten = Overwritten::No;
};

class FileService;
// CommitOutputFiles as a file service without a way of its own does it: each output's CommitOutputFile,
// one after the other, each let go of once it is in place.
OutputFailure CommitEachOutputFile(const FileService& service, const std::vector<OutputFile*>& files,
                                   std::size_t& placed, std::size_t& failedAt);

// Files as the core reads and writes them. An OutputFile is written, committed and discarded only by
// the service that created it.
class FileService {
public:
    virtual ~FileService() = default;
    // True when the name denotes an existing file that is not a directory.
    virtual bool IsExistingFile(const std::string& name) const = 0;
    // True when the name, as an output name, leads to the file that standard output already is
    // (/dev/stdout, /proc/self/fd/1, the file or pipe it was redirected to).
    virtual bool IsStandardOutput(const std::string& name) const = 0;
    // The absolute form of a name for messages; empty when it cannot be formed (an empty name).
    virtual std::string AbsoluteName(const std::string& name) const = 0;
    // Reads the file from its start, handing each piece read to `onPiece` until the end or until it
    // returns false. Returns 0 or the error code of the failed open or read.
    [[nodiscard]] virtual ErrorCode
    ReadFileInPieces(const std::string& name, const std::function<bool(std::string_view)>& onPiece) const = 0;
    // Reads standard input from where it stands, as ReadFileInPieces reads a file; it stays open.
    virtual ErrorCode
    ReadStandardInputInPieces(const std::function<bool(std::string_view)>& onPiece) const = 0;
    // Opens an output file for `name` in a new `file`. `source` names the file the output is made from,
    // which may still be open for reading ("" for none, "-" for standard input): when `name` leads to
    // that same file (by any name, link or stream), nothing reaches it before the commit, which comes
    // once the source is read and closed. Returns 0, or the error code of the failure; the target is
    // untouched.
    [[nodiscard]] virtual ErrorCode CreateOutputFile(const std::string& name, const std::string& source,
                                                     OutputFile& file) const = 0;
    // Opens standard output as an output file in a new `file`: written where it stands, never
    // truncated, left open when done; held until the commit when it is `source`'s own file, as above.
    // Returns 0, or the error code when it cannot be written.
    [[nodiscard]] virtual ErrorCode CreateStandardOutputFile(const std::string& source,
                                                             OutputFile& file) const = 0;
    // Appends bytes. Returns 0, or the error code when fewer bytes could be written.
    [[nodiscard]] virtual ErrorCode WriteOutputFile(OutputFile& file, std::string_view data) const = 0;
    // Puts what was written in place of the target, all at once or not at all as far as write failures
    // go, and on the disk: a crash of the machine after it leaves the new file. Gives the failure, if
    // any; DiscardOutputFile then removes what was written (unless it was `placed`).
    [[nodiscard]] virtual OutputFailure CommitOutputFile(OutputFile& file) const = 0;
    // Removes a temporary file and lets go of the target, which stays as it was. Safe to call twice,
    // and on a file never created.
    virtual void DiscardOutputFile(OutputFile& file) const = 0;
    // Commits several complete outputs one after the other, as CommitOutputFile commits each, letting
    // go of each once it is in place; a platform may share the cost of the disk among them (every
    // file's data on the disk before the first is put in place, each folder synced once after its
    // last). Stops at the first failure and gives it: `placed` outputs are then in place (the first
    // ones), and the failure is about `files[failedAt]`.
    virtual OutputFailure CommitOutputFiles(const std::vector<OutputFile*>& files, std::size_t& placed,
                                            std::size_t& failedAt) const {
        return CommitEachOutputFile(*this, files, placed, failedAt);
    }
    // The output is written whole and waits for its commit, maybe beside a thousand others: it lets
    // go of what it need not hold open meanwhile (descriptors are few on some systems), and takes it
    // back at the commit, failing that if the folder was replaced in between.
    virtual void SetOutputFileAside(OutputFile& file) const = 0;

    // Folders, as a template folder is filled into an output folder.
    // True when the name denotes an existing folder, links followed.
    virtual bool IsExistingFolder(const std::string& name) const = 0;
    // Every regular file under `folder` and its subfolders, links followed, as names relative to it
    // (their parts joined as the system joins them), sorted by their bytes; pipes, devices and the
    // like are passed over. Returns 0, or the error code and in `failedAt` the name (with the folder)
    // that could not be read: a folder that cannot be listed, a link that leads nowhere or into a
    // folder it stands in.
    [[nodiscard]] virtual ErrorCode ListFolderFiles(const std::string& folder,
                                                    std::vector<std::string>& files,
                                                    std::string& failedAt) const = 0;
    // The name of `relative` (as ListFolderFiles gives it) inside `folder`.
    virtual std::string NameInFolder(const std::string& folder, const std::string& relative) const = 0;
    // Makes every missing folder above the file `name`, as `mkdir -p` would, and appends each folder
    // made to `made`, the outermost first. Returns 0, or the error code of the folder that could not
    // be made.
    [[nodiscard]] virtual ErrorCode MakeFoldersFor(const std::string& name,
                                                   std::vector<std::string>& made) const = 0;
    // Removes a folder that MakeFoldersFor made, if it is empty.
    virtual void RemoveFolder(const std::string& name) const = 0;
    // True when `name`, existing or not, is `folder` or lies inside it once every link in both names
    // has been followed; false also when that cannot be told (a link that leads nowhere).
    virtual bool IsInsideFolder(const std::string& name, const std::string& folder) const = 0;
    // What the output file `name` is known by: two names give the same key when they lead to one file
    // (a link, a second name of it, a name the file system takes for another), whether it exists yet
    // or not. Empty when that cannot be told (a link that leads nowhere).
    virtual std::string OutputFileKey(const std::string& name) const = 0;
    // Why no file can be read or made by the name `relative` (as ListFolderFiles gives it): a text
    // that follows the name in a message, such as "is the name of a device"; empty when it can.
    virtual std::string FileNameFault(const std::string& relative) const = 0;
    // With `reserve`: lets the process hold as many files open at once as the system allows it, and
    // keeps a few of those free, so that running out of them fails a run while its outputs are
    // written, never while they are put in place. Without: gives the free ones back for that.
    virtual void ReserveOpenFiles(bool reserve) const = 0;
    // Runs `work` with every signal (or console stop) that would end the process held back until
    // `work` returns, so that several files are put in place as one step.
    virtual void WithStopsHeld(const std::function<void()>& work) const = 0;
};

// The process environment.
class EnvironmentService {
public:
    virtual ~EnvironmentService() = default;
    // Every NAME=VALUE entry of the process environment, in the environment's order.
    virtual std::vector<std::string> EnvironmentEntries() const = 0;
    // The value of one environment variable; "" when it is not set.
    virtual std::string EnvironmentVariable(const std::string& name) const = 0;
    // Replaces %NAME% references to defined variables; false (and `result` undefined) when the text or
    // its expansion is longer than 16383 characters.
    virtual bool ExpandEnvironmentStrings(std::string_view text, std::string& result) const = 0;
};

// Standard output and standard error. Each call writes all the bytes and gives 0, or the error code of
// a write that failed.
class ConsoleService {
public:
    virtual ~ConsoleService() = default;
    [[nodiscard]] virtual ErrorCode WriteStandardOutput(std::string_view bytes) const = 0;
    [[nodiscard]] virtual ErrorCode WriteStandardError(std::string_view bytes) const = 0;
};

// How a process ended: its exit code, and the signal that ends Fillvar in turn (POSIX: the child was
// stopped by Ctrl+C or Ctrl+\, or by a signal Fillvar passed on to it; 0 for none, and on Windows).
struct ProcessEnd {
    std::uint32_t exitCode = 0;
    int endingSignal = 0;
};

// A started child process. What the system keeps for it (on POSIX its process id, on Windows its
// process and thread handles) is the business of the service that started it, and is given back when
// this object is destroyed, on every path, waited for or not.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    // Waits without a time limit for the child to end and gives how it ended. Returns 0, or the error
    // code of a failed wait (then `end` is not set).
    [[nodiscard]] virtual ErrorCode Wait(ProcessEnd& end) = 0;
};

// Child processes, as "-C" runs one.
class ProcessService {
public:
    virtual ~ProcessService() = default;
    // Starts the command line as a child process in Fillvar's environment and directory, which `child`
    // then holds. Returns 0, or the error code of the failed start (then `child` holds nothing).
    [[nodiscard]] virtual ErrorCode StartChildProcess(const std::string& commandLine,
                                                      std::unique_ptr<ChildProcess>& child) const = 0;
};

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

// The clock, as the date placeholders read it.
class ClockService {
public:
    virtual ~ClockService() = default;
    virtual LocalTime LocalTimeNow() const = 0;
};

// The numbers of the locale items a LocaleService is asked for (the Windows LOCALE_* constants).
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
class LocaleService {
public:
    virtual ~LocaleService() = default;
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

// The services of one run, as main hands them down.
struct Services {
    const FileService& files;
    const EnvironmentService& environment;
    const ConsoleService& console;
    const ProcessService& process;
    const ClockService& clock;
    const LocaleService& locale;
};

// The services of the running process, the platform's own. Each object holds nothing of a run, so one
// of each serves the whole process.
const FileService& RealFiles();
const EnvironmentService& RealEnvironment();
const ConsoleService& RealConsole();
const ProcessService& RealProcesses();
const ClockService& RealClock();
const LocaleService& RealLocale();
Services RealServices();

} // namespace Os
