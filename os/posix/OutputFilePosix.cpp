// Output files on POSIX: the name is followed as a shell redirect follows it (OutputPlacePosix.cpp),
// what is known of the target decides the way (OutputWayPosix.cpp), and this file opens the target for
// that way and writes to it; OutputCommitPosix.cpp puts it in place. The safest way is the one that
// changes nothing else about the target, and no named temporary file is made where it could not be
// removed again.
#include "os/posix/OutputFilePosix.h"

#include "os/PlatformFiles.h"
#include "os/posix/FileCallsLinux.h"
#include "os/posix/OutputPlacePosix.h"
#include "os/posix/WriteAllPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Os::ErrorCode;
using State = PosixOutputFile;

[[nodiscard]] ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

// A held output up to this size waits in memory, a larger one in an unnamed file in TMPDIR: memory stays
// what the pieces take.
constexpr std::size_t HeldInMemory = std::size_t{1} << 20;

// Failures that mean the folder takes no new file, or this one could not be made like the target.
bool RefusesNewFile(ErrorCode code) {
    return code == EACCES || code == EPERM || code == ENOSPC || code == EDQUOT || code == EROFS;
}

// True when `source` ("-" for standard input) names the same file as `status`.
bool IsSourceFile(const std::string& source, const struct stat& status) {
    struct stat read {};
    const int found = source == "-" ? fstat(STDIN_FILENO, &read) : stat(source.c_str(), &read);
    return !source.empty() && found == 0 && read.st_dev == status.st_dev && read.st_ino == status.st_ino;
}

[[nodiscard]] ErrorCode UseStream(int stream) {
    const int flags = fcntl(stream, F_GETFL);
    if (flags < 0)
        return LastError();
    return (flags & O_ACCMODE) == O_RDONLY ? EBADF : 0;
}

[[nodiscard]] ErrorCode AccessFor(int folder, const char* name) {
    return faccessat(folder, name, W_OK, AT_EACCESS) == 0 ? 0 : LastError();
}

// What ChooseOutputWay needs to know of a target in a folder; asked only where it can matter.
TargetFacts FactsOf(const OutputPlace& place, int folder, const std::string& source) {
    TargetFacts facts;
    facts.exists = place.exists;
    facts.systemFolder = place.systemFolder;
    facts.throughLink = place.throughLink;
    if (!place.exists) {
        facts.folderKeepsNames = !place.systemFolder && KeepsItsNames(folder);
        if (facts.folderKeepsNames)
            facts.folderAccess = AccessFor(folder, ".");
        return facts;
    }
    const struct stat& status = place.status;
    facts.isRegular = S_ISREG(status.st_mode);
    facts.protectedInFolder = IsProtectedInFolder(place.folderStatus, status.st_uid);
    facts.isSource = IsSourceFile(source, status);
    facts.hasWriteBits = (status.st_mode & 0222) != 0;
    if (facts.isRegular && facts.hasWriteBits && !facts.protectedInFolder) {
        facts.targetAccess = AccessFor(folder, place.name.c_str());
        facts.oneLink = status.st_nlink == 1;
        facts.folderKeepsNames = facts.oneLink && !place.throughLink && KeepsItsNames(folder);
    }
    return facts;
}

[[nodiscard]] ErrorCode OpenInPlace(State& file, const struct stat& status) {
    if (const ErrorCode code = OpenTarget(file.target); code != 0)
        return code;
    file.target.mode = status.st_mode & 07777;
    file.way = OutputWay::InPlace;
    file.spool.Open(Spool::Place::Folder, file.folder.Get(), false);
    return 0;
}

// Opens what the way writes to; `status` is the target's, when it exists.
[[nodiscard]] ErrorCode OpenFor(State& file, OutputWay way, const struct stat& status) {
    file.way = way;
    switch (way) {
    case OutputWay::Stream:
        return 0;
    case OutputWay::HeldStream:
    case OutputWay::HeldDirect:
        // Writing to the template's own file while it is read would feed the output back into it;
        // standard output's reader gets nothing of a run that fails. The spool of a small output
        // stays in memory.
        file.spool.Open(Spool::Place::Memory, -1, false, HeldInMemory);
        return 0;
    case OutputWay::Direct:
        file.direct.Reset(openat(file.folder.Get(), file.target.name.c_str(),
                                 O_WRONLY | O_TRUNC | file.target.noFollow | O_CLOEXEC));
        return file.direct.IsOpen() ? 0 : LastError();
    case OutputWay::Replace:
        if (const ErrorCode code = file.temporary.Open(file.folder.Get(), file.target.name, &status);
            !RefusesNewFile(code)) {
            file.target.mode = status.st_mode & 07777;
            return code;
        }
        return OpenInPlace(file, status);
    case OutputWay::InPlace:
        return OpenInPlace(file, status);
    case OutputWay::NewByRename:
        return file.temporary.Open(file.folder.Get(), file.target.name, nullptr);
    case OutputWay::NewInPlace:
        file.target.isNew = true;
        file.spool.Open(Spool::Place::Folder, file.folder.Get(), true);
        return 0;
    }
    return EINVAL;
}

// A stream of the process, held back when it is the template's own file.
[[nodiscard]] ErrorCode OpenStream(State& file, int stream, const std::string& source) {
    if (const ErrorCode code = UseStream(stream); code != 0)
        return code;
    file.stream = stream;
    TargetFacts facts;
    facts.isStream = true;
    struct stat status {};
    facts.isSource = fstat(stream, &status) == 0 && IsSourceFile(source, status);
    struct stat output {};
    facts.isStandardOutput =
        stream == STDOUT_FILENO || (fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == status.st_dev &&
                                    output.st_ino == status.st_ino);
    return OpenFor(file, ChooseOutputWay(facts).way, status);
}

// The folder part of a name, as the system resolves it: "." for a name without one.
std::string FolderOfName(const std::string& name) {
    const std::string folder = FolderPartOf(name);
    return folder.empty() ? std::string(".") : folder;
}

bool SameFolder(const struct stat& status, const State& file) {
    return status.st_dev == file.folderDevice && status.st_ino == file.folderInode;
}

[[nodiscard]] ErrorCode CreateFor(const std::string& name, const std::string& source, State& file) {
    if (name.empty())
        return ENOENT;
    file.givenName = name;
    OutputPlace place;
    const ErrorCode found = FindOutputPlace(name, place);
    file.folder = std::move(place.folder);
    if (found != 0)
        return found;
    if (place.stream >= 0)
        return OpenStream(file, place.stream, source);
    file.target.folder = file.folder.Get();
    file.target.name = place.name;
    file.target.noFollow = place.throughLink ? 0 : O_NOFOLLOW;
    const OutputChoice choice = ChooseOutputWay(FactsOf(place, file.folder.Get(), source));
    if (choice.refusal != 0)
        return choice.refusal;
    return OpenFor(file, choice.way, place.status);
}

} // namespace

ErrorCode TakeBackAside(State& file) {
    UniqueFd folder(open(file.folderAside.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!folder.IsOpen() || fstat(folder.Get(), &status) != 0)
        return LastError();
    if (!SameFolder(status, file))
        return ESTALE; // replaced since the output was made: its temporary file is not there
    file.folder = std::move(folder);
    file.target.folder = file.folder.Get();
    file.folderAside.clear();
    if (file.asideFailure != 0)
        return file.asideFailure;
    return file.temporary.TakeBack(file.folder.Get());
}

void PosixOutputFile::Discard() {
    temporary.Remove();
    direct.Reset();
    spool.Clear();
    target.file.Reset();
    folder.Reset();
}

namespace Os {

ErrorCode CreateOutputFile(const std::string& name, const std::string& source, OutputFile& output) {
    output.state = std::make_unique<State>();
    return CreateFor(name, source, StateOf(output));
}

ErrorCode CreateStandardOutputFile(const std::string& source, OutputFile& output) {
    output.state = std::make_unique<State>();
    return OpenStream(StateOf(output), STDOUT_FILENO, source);
}

ErrorCode WriteOutputFile(OutputFile& output, std::string_view data) {
    State& file = StateOf(output);
    switch (file.way) {
    case OutputWay::Stream:
        return WriteAll(file.stream, data);
    case OutputWay::Direct:
        return WriteAll(file.direct.Get(), data);
    case OutputWay::Replace:
    case OutputWay::NewByRename:
        return WriteAll(file.temporary.Descriptor(), data);
    case OutputWay::HeldStream:
    case OutputWay::HeldDirect:
    case OutputWay::InPlace:
    case OutputWay::NewInPlace:
        break;
    }
    return file.spool.Write(data);
}

void SetOutputFileAside(OutputFile& output) {
    SetAside(StateOf(output));
}

void DiscardOutputFile(OutputFile& output) {
    if (output.state)
        StateOf(output).Discard();
}

} // namespace Os

void SetAside(State& file) {
    if ((file.way != OutputWay::Replace && file.way != OutputWay::NewByRename) || !file.temporary.IsOpen() ||
        !file.folderAside.empty())
        return;
    // Written out meanwhile, the data of a thousand outputs costs little more than that of one when
    // each is synced before the commit.
    if (!file.dataSynced)
        StartWriteback(file.temporary.Descriptor());
    // Set aside only where the folder's name leads to the very folder now, so it can be found again.
    const std::string folderName = FolderOfName(file.givenName);
    struct stat byName {};
    struct stat held {};
    if (stat(folderName.c_str(), &byName) != 0 || fstat(file.folder.Get(), &held) != 0 ||
        byName.st_dev != held.st_dev || byName.st_ino != held.st_ino)
        return;
    file.folderDevice = held.st_dev;
    file.folderInode = held.st_ino;
    file.folderAside = folderName;
    file.asideFailure = file.temporary.SetAside(folderName);
    file.target.folder = -1;
    file.folder.Reset();
}
