// Output files on POSIX. The name is followed as a shell redirect follows it (OutputPlacePosix.cpp);
// then the target is written the safest way that changes nothing else about it:
// - a stream of the process (standard output, /dev/fd/3, ...) is written where it stands;
// - a device, pipe or socket, and anything in /dev or /proc, is written directly;
// - a new file, and a file that a new one can stand in for in every way a user sees (owner, group,
//   mode, a single link), is written to a temporary file beside it, renamed over it when complete;
// - any other file is written in place when the whole output is ready, its full size reserved first,
//   so a full disk or a file-size limit leaves it as it was.
#include "os/OsServices.h"
#include "os/posix/OutputPlacePosix.h"
#include "os/posix/SignalsPosix.h"
#include "os/posix/WriteAllPosix.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// A file opened here; destroying it discards what was not committed.
struct PosixOutputFile final : Os::OutputFileState {
    ~PosixOutputFile() override;
    enum class Way { Stream, Direct, Rename, InPlace };
    Way way = Way::Direct;
    int handle = -1;  // where Write puts the bytes: the stream, the target, the temporary file or the spool
    int folder = -1;  // the target's folder, open for reference
    std::string name; // the target's name in that folder
    std::string temporary; // the temporary file's name in that folder, while there is one
    int target = -1;       // in place: the target, open for writing
    mode_t mode = 0;       // the permission bits the target keeps; 0 for a new file
    std::string held;      // in place without a spool file: the output itself
};

using Os::ErrorCode;
using Os::OutputFailure;
using State = PosixOutputFile;

// The state of a file that CreateOutputFile made here.
State& StateOf(Os::OutputFile& output) {
    return static_cast<State&>(*output.state);
}

// Pieces in which a spool is copied into the target.
constexpr std::size_t CopyPiece = 1 << 20;

ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

void CloseIfOpen(int& descriptor) {
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
}

// Failures that mean the folder takes no new file, or this one could not be made like the target.
bool RefusesNewFile(ErrorCode code) {
    return code == EACCES || code == EPERM || code == ENOSPC || code == EDQUOT;
}

std::string TemporaryName() {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = ".fillvar-";
    for (int i = 0; i < 10; ++i)
        name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

ErrorCode UseStream(State& file, int stream) {
    const int flags = fcntl(stream, F_GETFL);
    if (flags < 0)
        return LastError();
    if ((flags & O_ACCMODE) == O_RDONLY)
        return EBADF;
    file.way = State::Way::Stream;
    file.handle = stream;
    return 0;
}

ErrorCode OpenDirectly(State& file) {
    file.handle = openat(file.folder, file.name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (file.handle < 0)
        return LastError();
    file.way = State::Way::Direct;
    return 0;
}

void RemoveTemporary(State& file) {
    PosixSignals::HeldSignals held;
    CloseIfOpen(file.handle);
    if (file.temporary.empty())
        return;
    unlinkat(file.folder, file.temporary.c_str(), 0);
    PosixSignals::ForgetTemporaryFile();
    file.temporary.clear();
}

// Gives the temporary file the owner, group and mode of `target`; false when it cannot have them all
// (only root gives a file away; a group needs membership; the kernel drops set-group-ID otherwise).
bool TakeOnLooks(int descriptor, const struct stat& target) {
    struct stat now {};
    if (fstat(descriptor, &now) != 0)
        return false;
    if ((now.st_uid != target.st_uid || now.st_gid != target.st_gid) &&
        fchown(descriptor, target.st_uid, target.st_gid) != 0)
        return false;
    if (fchmod(descriptor, target.st_mode & 07777) != 0 || fstat(descriptor, &now) != 0)
        return false;
    return now.st_uid == target.st_uid && now.st_gid == target.st_gid &&
           (now.st_mode & 07777) == (target.st_mode & 07777);
}

// A temporary file beside the target: like `target` when there is one, else as a redirect makes a
// new file (0666 less the umask). EPERM when it cannot look like the target.
ErrorCode OpenTemporary(State& file, const struct stat* target) {
    {
        // Made and remembered under held signals, so no signal can come between and leave it behind.
        PosixSignals::HeldSignals held;
        for (int attempt = 0; file.handle < 0; ++attempt) {
            std::string name = TemporaryName();
            file.handle =
                openat(file.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       target != nullptr ? 0600 : 0666);
            if (file.handle < 0 && (errno != EEXIST || attempt >= 100))
                return LastError();
            if (file.handle >= 0)
                file.temporary = std::move(name);
        }
        PosixSignals::RememberTemporaryFile(file.folder, file.temporary.c_str());
    }
    if (target != nullptr && !TakeOnLooks(file.handle, *target)) {
        RemoveTemporary(file);
        return EPERM;
    }
    if (target != nullptr)
        file.mode = target->st_mode & 07777;
    file.way = State::Way::Rename;
    return 0;
}

// The system takes set-user-ID and set-group-ID bits off a file that is written without root's rights;
// its owner may put them back.
void RestoreMode(int descriptor, mode_t mode) {
    struct stat now {};
    if (fstat(descriptor, &now) == 0 && (now.st_mode & 07777) != mode && fchmod(descriptor, mode) != 0) {
        // Not the owner: the file keeps what the system left, as after any write.
    }
}

// A file outside the target's folder that holds the output until it goes in place; unnamed, so no
// end of the process can leave it behind. -1 when none can be made: the output is then held in memory.
int OpenSpool() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/tmp";
    return open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

ErrorCode OpenInPlace(State& file, const struct stat& target) {
    file.target = openat(file.folder, file.name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file.target < 0)
        return LastError();
    file.mode = target.st_mode & 07777;
    file.way = State::Way::InPlace;
    file.handle = OpenSpool();
    return 0;
}

// Copies the spool (or the held output) of `size` bytes to the start of the target.
ErrorCode CopyIntoTarget(const State& file, off_t size) {
    if (file.handle < 0)
        return WriteAll(file.target, file.held, 0);
    std::vector<char> piece(CopyPiece);
    for (off_t offset = 0; offset < size;) {
        const ssize_t got = pread(file.handle, piece.data(), piece.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? LastError() : EIO;
        if (ErrorCode code =
                WriteAll(file.target, std::string_view(piece.data(), static_cast<std::size_t>(got)), offset);
            code != 0)
            return code;
        offset += got;
    }
    return 0;
}

ErrorCode WriteInPlace(State& file) {
    // A signal now would leave half a file: it waits until the file is whole.
    PosixSignals::HeldSignals held;
    const off_t size =
        file.handle < 0 ? static_cast<off_t>(file.held.size()) : lseek(file.handle, 0, SEEK_END);
    struct stat before {};
    if (size < 0 || fstat(file.target, &before) != 0)
        return LastError();
    if (size > 0) {
        if (const int failure = posix_fallocate(file.target, 0, size); failure != 0) {
            if (ftruncate(file.target, before.st_size) != 0) {
                // The reservation left the file as long as it was or longer; zeros past its end are all
                // that can remain.
            }
            return static_cast<ErrorCode>(failure);
        }
    }
    if (ErrorCode code = CopyIntoTarget(file, size); code != 0)
        return code;
    if (ftruncate(file.target, size) != 0)
        return LastError();
    RestoreMode(file.target, file.mode);
    const int closed = close(file.target);
    file.target = -1;
    return closed == 0 ? 0 : LastError();
}

ErrorCode CreateFor(const std::string& name, State& file) {
    if (name.empty())
        return ENOENT;
    OutputPlace place;
    const ErrorCode found = FindOutputPlace(name, place);
    file.folder = place.folder >= 0 ? place.folder : -1;
    if (found != 0)
        return found;
    if (place.stream >= 0)
        return UseStream(file, place.stream);
    file.name = place.name;
    const struct stat& status = place.status;
    if (!place.exists)
        return place.systemFolder ? ENOENT : OpenTemporary(file, nullptr); // nothing is made in /dev or /proc
    if (IsProtectedInFolder(place.folderStatus, status.st_uid))
        return EACCES;
    if (!S_ISREG(status.st_mode) || place.systemFolder)
        return OpenDirectly(file);
    // A file without any write permission is read-only for everybody, root included, as a read-only
    // file is on Windows; so is one this user may not write.
    if ((status.st_mode & 0222) == 0)
        return EACCES;
    if (faccessat(file.folder, file.name.c_str(), W_OK, AT_EACCESS) != 0)
        return LastError();
    if (status.st_nlink == 1) {
        const ErrorCode code = OpenTemporary(file, &status);
        if (!RefusesNewFile(code))
            return code;
    }
    return OpenInPlace(file, status);
}

void Discard(State& file) {
    if (file.way == State::Way::Stream)
        file.handle = -1; // the process's stream stays open
    RemoveTemporary(file);
    CloseIfOpen(file.target);
    CloseIfOpen(file.folder);
    file.held.clear();
}

PosixOutputFile::~PosixOutputFile() {
    Discard(*this);
}

} // namespace

namespace Os {

ErrorCode CreateOutputFile(const std::string& name, OutputFile& output) {
    output.state = std::make_unique<State>();
    return CreateFor(name, StateOf(output));
}

ErrorCode WriteOutputFile(OutputFile& output, std::string_view data) {
    State& file = StateOf(output);
    if (file.way == State::Way::InPlace && file.handle < 0) {
        file.held.append(data);
        return 0;
    }
    return WriteAll(file.handle, data);
}

ErrorCode CreateStandardOutputFile(OutputFile& output) {
    output.state = std::make_unique<State>();
    return UseStream(StateOf(output), STDOUT_FILENO);
}

OutputFailure CommitOutputFile(OutputFile& output) {
    State& file = StateOf(output);
    switch (file.way) {
    case State::Way::Stream:
        return {};
    case State::Way::InPlace:
        return {WriteInPlace(file), true};
    case State::Way::Direct:
    case State::Way::Rename:
        break;
    }
    if (file.way == State::Way::Rename && file.mode != 0)
        RestoreMode(file.handle, file.mode);
    // No fsync: the rename already keeps a failed or interrupted run from touching the target, and
    // forcing every output to disk would cost more than the whole expansion.
    const int closed = close(file.handle);
    file.handle = -1;
    if (closed != 0)
        return {LastError(), false};
    if (file.way == State::Way::Direct)
        return {};
    PosixSignals::HeldSignals held;
    if (renameat(file.folder, file.temporary.c_str(), file.folder, file.name.c_str()) != 0)
        return {LastError(), false};
    PosixSignals::ForgetTemporaryFile();
    file.temporary.clear(); // now the target's name
    return {};
}

void DiscardOutputFile(OutputFile& output) {
    if (output.state)
        Discard(StateOf(output));
}

} // namespace Os
