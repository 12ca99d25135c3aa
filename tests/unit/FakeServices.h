// Files, environment, console streams, child processes, a clock and a locale held in memory, with
// failures a test scripts, so the core's failure paths can be driven without a disk or a system that
// fails on cue.
#pragma once

#include "os/Services.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Files by name. A read hands the content over in pieces of `pieceSize` (or of the `pieceSizes` in turn);
// an output file is staged apart from its target and reaches it only when committed.
class FakeFiles final : public Os::FileService {
public:
    // Error codes as the platforms number them where the two agree.
    static constexpr Os::ErrorCode NotFound = 2;
    // The names under which the standard streams are stored, read and written like files.
    static constexpr const char* StandardInput = "<standard input>";
    static constexpr const char* StandardOutput = "<standard output>";

    struct ReadFailure {
        std::size_t afterPieces = 0; // pieces delivered before the failure
        Os::ErrorCode code = 0;
    };

    mutable std::map<std::string, std::string> stored; // by name; a commit changes them
    std::size_t pieceSize = 1 << 16;
    std::vector<std::size_t> pieceSizes; // when given, the sizes of the pieces, over and over
    // Fails the read of a file once that many pieces were delivered, where the content lasts so long.
    std::map<std::string, ReadFailure> readFailures;
    Os::ErrorCode createFailure = 0;
    Os::ErrorCode writeFailure = 0; // every write fails with it
    Os::OutputFailure commitFailure;
    std::map<std::string, Os::OutputFailure> commitFailures; // the commit of that output fails with it

    // Folders: the names that stand for one, beside the files whose names lie inside them.
    mutable std::set<std::string> folders;
    mutable std::size_t commitsWithStopsHeld = 0;
    mutable std::size_t setAside = 0;                // outputs set aside until their commit
    mutable std::size_t reservedWhileCommitting = 0; // times the reserve was given back

    mutable std::size_t outputsCreated = 0;
    mutable std::size_t writeCalls = 0;
    mutable std::size_t commits = 0;         // successful ones
    mutable std::size_t stagedDiscarded = 0; // outputs discarded with their bytes never committed
    mutable std::size_t liveOutputs = 0;     // outputs created and not yet let go of
    mutable std::string lastSource;          // the source named when the last output was created

    bool IsExistingFile(const std::string& name) const override { return stored.count(name) != 0; }
    bool IsStandardOutput(const std::string& /*name*/) const override { return false; }
    std::string AbsoluteName(const std::string& name) const override { return "/fake/" + name; }

    Os::ErrorCode ReadFileInPieces(const std::string& name,
                                   const std::function<bool(std::string_view)>& onPiece) const override {
        const auto file = stored.find(name);
        const auto failure = readFailures.find(name);
        const std::size_t failAfter = failure != readFailures.end() ? failure->second.afterPieces : SIZE_MAX;
        if (file == stored.end())
            return NotFound;
        const std::string_view content = file->second;
        std::size_t delivered = 0;
        for (std::size_t at = 0;; ++delivered) {
            if (delivered == failAfter)
                return failure->second.code;
            const std::size_t size =
                pieceSizes.empty() ? pieceSize : pieceSizes[delivered % pieceSizes.size()];
            if (at >= content.size() || !onPiece(content.substr(at, size)))
                return 0;
            at += size;
        }
    }

    Os::ErrorCode
    ReadStandardInputInPieces(const std::function<bool(std::string_view)>& onPiece) const override {
        return ReadFileInPieces(StandardInput, onPiece);
    }
    Os::ErrorCode CreateStandardOutputFile(const std::string& source, Os::OutputFile& file) const override {
        return CreateOutputFile(StandardOutput, source, file);
    }

    Os::ErrorCode CreateOutputFile(const std::string& name, const std::string& source,
                                   Os::OutputFile& file) const override {
        auto staged = std::make_unique<Staged>(*this);
        staged->name = name;
        file.state = std::move(staged);
        ++outputsCreated;
        lastSource = source;
        ++liveOutputs;
        return createFailure;
    }
    Os::ErrorCode WriteOutputFile(Os::OutputFile& file, std::string_view data) const override {
        ++writeCalls;
        if (writeFailure != 0)
            return writeFailure;
        StagedOf(file).bytes.append(data);
        return 0;
    }
    Os::OutputFailure CommitOutputFile(Os::OutputFile& file) const override {
        if (commitFailure.code != 0)
            return commitFailure;
        Staged& staged = StagedOf(file);
        if (const auto failure = commitFailures.find(staged.name); failure != commitFailures.end())
            return failure->second;
        commitsWithStopsHeld += stopsHeld ? 1 : 0;
        stored[staged.name] = staged.bytes;
        staged.committed = true;
        ++commits;
        return {};
    }
    void SetOutputFileAside(Os::OutputFile& /*file*/) const override { ++setAside; }
    void DiscardOutputFile(Os::OutputFile& file) const override {
        if (file.state)
            StagedOf(file).Discard();
    }

    bool IsExistingFolder(const std::string& name) const override { return folders.count(name) != 0; }
    Os::ErrorCode ListFolderFiles(const std::string& folder, std::vector<std::string>& files,
                                  std::string& failedAt) const override {
        if (folders.count(folder) == 0) {
            failedAt = folder;
            return NotFound;
        }
        for (const auto& [name, content] : stored)
            if (name.size() > folder.size() + 1 && name.compare(0, folder.size() + 1, folder + "/") == 0)
                files.push_back(name.substr(folder.size() + 1));
        return 0;
    }
    std::string NameInFolder(const std::string& folder, const std::string& relative) const override {
        return folder + "/" + relative;
    }
    Os::ErrorCode MakeFoldersFor(const std::string& name, std::vector<std::string>& made) const override {
        for (std::size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1))
            if (folders.insert(name.substr(0, slash)).second)
                made.push_back(name.substr(0, slash));
        return 0;
    }
    void RemoveFolder(const std::string& name) const override { folders.erase(name); }
    bool IsInsideFolder(const std::string& name, const std::string& folder) const override {
        return name == folder || name.compare(0, folder.size() + 1, folder + "/") == 0;
    }
    std::string OutputFileKey(const std::string& name) const override { return name; }
    std::string FileNameFault(const std::string& /*relative*/) const override { return std::string(); }
    void ReserveOpenFiles(bool reserve) const override { reservedWhileCommitting += reserve ? 0 : 1; }
    void WithStopsHeld(const std::function<void()>& work) const override {
        stopsHeld = true;
        work();
        stopsHeld = false;
    }

private:
    mutable bool stopsHeld = false;
    struct Staged final : Os::OutputFileState {
        explicit Staged(const FakeFiles& owner) : owner(owner) {}
        ~Staged() override {
            Discard();
            --owner.liveOutputs;
        }
        void Discard() {
            if (!committed && !discarded)
                ++owner.stagedDiscarded;
            discarded = true;
            bytes.clear();
        }
        const FakeFiles& owner;
        std::string name;
        std::string bytes;
        bool committed = false;
        bool discarded = false;
    };
    static Staged& StagedOf(Os::OutputFile& file) { return static_cast<Staged&>(*file.state); }
};

// NAME=VALUE entries; a %NAME% reference expands to the value of an entry of that exact name. A text
// listed in `unexpandable` fails to expand, as one over the system's length limit does.
class FakeEnvironment final : public Os::EnvironmentService {
public:
    std::vector<std::string> entries;
    std::vector<std::string> unexpandable;

    std::vector<std::string> EnvironmentEntries() const override { return entries; }
    std::string EnvironmentVariable(const std::string& name) const override {
        for (const std::string& entry : entries)
            if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
                entry[name.size()] == '=')
                return entry.substr(name.size() + 1);
        return "";
    }
    bool ExpandEnvironmentStrings(std::string_view text, std::string& result) const override {
        if (std::find(unexpandable.begin(), unexpandable.end(), text) != unexpandable.end())
            return false;
        result.clear();
        while (!text.empty()) {
            const std::size_t open = text.find('%');
            const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
            if (close == std::string_view::npos) {
                result.append(text);
                break;
            }
            const std::string name(text.substr(open + 1, close - open - 1));
            const std::string value = EnvironmentVariable(name);
            result.append(text.substr(0, open));
            result.append(value.empty() ? text.substr(open, close - open + 1) : std::string_view(value));
            text.remove_prefix(close + 1);
        }
        return true;
    }
};

// Standard output and standard error kept as strings. A stream given a failure code takes
// `writesBeforeFailure` writes and refuses every one after.
class FakeConsole final : public Os::ConsoleService {
public:
    struct Stream {
        std::string bytes;
        Os::ErrorCode failure = 0;
        std::size_t writesBeforeFailure = 0;
        std::size_t writes = 0;
    };
    mutable Stream out;
    mutable Stream err;

    Os::ErrorCode WriteStandardOutput(std::string_view bytes) const override { return Write(out, bytes); }
    Os::ErrorCode WriteStandardError(std::string_view bytes) const override { return Write(err, bytes); }

private:
    static Os::ErrorCode Write(Stream& stream, std::string_view bytes) {
        if (stream.failure != 0 && stream.writes++ >= stream.writesBeforeFailure)
            return stream.failure;
        stream.bytes.append(bytes);
        return 0;
    }
};

// Children that are never run: a start records the command line and gives `startFailure`; a wait gives
// `waitFailure`, or else `end` as the child's. A wait on a child that was never started counts as a
// misuse.
class FakeProcesses final : public Os::ProcessService {
public:
    Os::ErrorCode startFailure = 0;
    Os::ErrorCode waitFailure = 0;
    Os::ProcessEnd end;

    mutable std::vector<std::string> started; // every command line a start was asked for, in order
    mutable std::size_t waits = 0;
    mutable std::size_t liveChildren = 0; // started and not yet destroyed

    Os::ErrorCode StartChildProcess(const std::string& commandLine,
                                    std::unique_ptr<Os::ChildProcess>& child) const override {
        started.push_back(commandLine);
        if (startFailure != 0)
            return startFailure;
        child = std::make_unique<Child>(*this);
        return 0;
    }

private:
    // Counts itself among the live children while it exists.
    class Child final : public Os::ChildProcess {
    public:
        explicit Child(const FakeProcesses& processes) : processes(processes) { ++processes.liveChildren; }
        ~Child() override { --processes.liveChildren; }
        Child(const Child&) = delete;
        Child& operator=(const Child&) = delete;
        Os::ErrorCode Wait(Os::ProcessEnd& ended) override {
            ++processes.waits;
            if (processes.waitFailure != 0)
                return processes.waitFailure;
            ended = processes.end;
            return 0;
        }

    private:
        const FakeProcesses& processes;
    };
};

// A clock that shows `time` at every read, or, when it `ticks`, `time` with the number of reads so far
// as its millisecond.
class FakeClock final : public Os::ClockService {
public:
    FakeClock() = default;
    explicit FakeClock(Os::LocalTime time, bool ticks = false) : time(time), ticks(ticks) {}
    Os::LocalTime time;
    bool ticks = false;
    mutable std::uint16_t reads = 0;

    Os::LocalTime LocalTimeNow() const override {
        ++reads;
        Os::LocalTime shown = time;
        if (ticks)
            shown.millisecond = reads;
        return shown;
    }
};

// A locale that answers exactly what a test gives it, for the date settings and formats.
class FakeLocale final : public Os::LocaleService {
public:
    std::uint32_t threadLocale = 0;
    std::map<std::uint32_t, std::string> items;
    std::uint32_t ansiCodePage = 1252;
    std::map<std::uint32_t, std::vector<std::pair<std::uint8_t, std::uint8_t>>> leadByteRanges;
    std::map<std::string, std::string> alternateDates; // picture -> text
    mutable std::vector<std::uint32_t> codePagesAsked;
    mutable std::vector<std::tuple<int, int, int, std::string>> alternateDatesAsked;

    std::uint32_t ThreadLocale() const override { return threadLocale; }
    std::optional<std::string> LocaleInfo(std::uint32_t, std::uint32_t item) const override {
        const auto found = items.find(item);
        return found == items.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::uint32_t AnsiCodePage() const override { return ansiCodePage; }
    std::vector<std::pair<std::uint8_t, std::uint8_t>> LeadByteRanges(std::uint32_t codePage) const override {
        codePagesAsked.push_back(codePage);
        const auto found = leadByteRanges.find(codePage);
        return found == leadByteRanges.end() ? std::vector<std::pair<std::uint8_t, std::uint8_t>>{}
                                             : found->second;
    }
    std::optional<std::string> AlternateCalendarDate(std::uint16_t year, std::uint16_t month,
                                                     std::uint16_t day,
                                                     const std::string& picture) const override {
        alternateDatesAsked.emplace_back(year, month, day, picture);
        const auto found = alternateDates.find(picture);
        return found == alternateDates.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};

// One of each, handed to the code under test as the real ones are.
struct FakeServices {
    FakeFiles files;
    FakeEnvironment environment;
    FakeConsole console;
    FakeProcesses processes;
    FakeClock clock;
    FakeLocale locale;
    Os::Services Services() const {
        return Os::Services{files, environment, console, processes, clock, locale};
    }
};
