// Output files on POSIX. The name is followed as a shell redirect follows it (OutputPlacePosix.cpp);
// then the target is written the safest way that changes nothing else about it:
// - a stream of the process (standard output, /dev/fd/3, ...) is written where it stands;
// - a device, pipe or socket, and any file of /dev, /proc or /sys, is written directly;
// - either of these, when it is the template's own file, gets the output only once the template is read;
// - a new file, and a file that a new one can stand in for in every way a user sees (owner, group,
//   mode, ACL, extended attributes, flags, a single link), is written to a temporary file beside it,
//   renamed over it when complete;
// - any other file, and one whose rename the system refuses (a file mounted on its own, a folder that
//   keeps its names), is written in place when the whole output is ready, under a lock, after the
//   file-size limit, the room (also for copy on write) and the reservation were checked, so a failure
//   leaves it as it was. No named temporary file is made where it could not be removed again.
#include "os/posix/FileIdentityPosix.h"
#include "os/posix/FilesPosix.h"
#include "os/posix/OutputPlacePosix.h"
#include "os/posix/SignalsPosix.h"
#include "os/posix/UniqueFd.h"
#include "os/posix/WriteAllPosix.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Where the output of an in-place write waits until it is complete, in the order of choice.
enum class SpoolAt { Folder, TemporaryFolder, Memory };

// A file opened here; destroying it discards what was not committed.
struct PosixOutputFile final : Os::OutputFileState {
    ~PosixOutputFile() override;
    enum class Way { Stream, Direct, Rename, InPlace, Held };
    Way way = Way::Direct;
    // Where Write puts the bytes, unless they go to `stream`: the target, the temporary file or the spool
    UniqueFd handle;
    UniqueFd folder;                   // the target's folder, open for reference
    std::string name;                  // the target's name in that folder
    std::string temporary;             // the temporary file's name in that folder, while there is one
    UniqueFd target;                   // in place: the target, open for writing
    mode_t mode = 0;                   // the permission bits the target keeps; 0 for a new file
    bool isNew = false;                // in place: the target is made when the output is complete
    SpoolAt spoolAt = SpoolAt::Memory; // in place: where `handle` is, or memory
    std::string held;                  // in place or held with the spool in memory: the output itself
    // A stream of the process that gets the output: written as it comes, or at the commit when held; -1
    // for none (held for the target). Borrowed: the process keeps it open.
    int stream = -1;

    // 0 when the name is the system's link to an open file (/proc/PID/fd/N), reached only by following it
    int noFollow = O_NOFOLLOW;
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

// Failures that mean the folder takes no new file, or this one could not be made like the target.
bool RefusesNewFile(ErrorCode code) {
    return code == EACCES || code == EPERM || code == ENOSPC || code == EDQUOT || code == EROFS;
}

// Failures that mean a file has no room for more bytes: a full disk, a quota, a file-size limit.
bool OutOfRoom(ErrorCode code) {
    return code == ENOSPC || code == EDQUOT || code == EFBIG;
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
    file.stream = stream;
    return 0;
}

// True when `source` ("-" for standard input) names the same file as `status`.
bool IsSourceFile(const std::string& source, const struct stat& status) {
    struct stat read {};
    const int found = source == "-" ? fstat(STDIN_FILENO, &read) : stat(source.c_str(), &read);
    return !source.empty() && found == 0 && read.st_dev == status.st_dev && read.st_ino == status.st_ino;
}

ErrorCode OpenDirectly(State& file) {
    file.handle.Reset(
        openat(file.folder.Get(), file.name.c_str(), O_WRONLY | O_TRUNC | file.noFollow | O_CLOEXEC));
    if (!file.handle.IsOpen())
        return LastError();
    file.way = State::Way::Direct;
    return 0;
}

void RemoveTemporary(State& file) {
    PosixSignals::HeldSignals held;
    file.handle.Reset();
    if (file.temporary.empty())
        return;
    unlinkat(file.folder.Get(), file.temporary.c_str(), 0);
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
        for (int attempt = 0; !file.handle.IsOpen(); ++attempt) {
            std::string name = TemporaryName();
            file.handle.Reset(openat(file.folder.Get(), name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     target != nullptr ? 0600 : 0666));
            if (!file.handle.IsOpen() && (errno != EEXIST || attempt >= 100))
                return LastError();
            if (file.handle.IsOpen())
                file.temporary = std::move(name);
        }
        PosixSignals::RememberTemporaryFile(file.folder.Get(), file.temporary.c_str());
    }
    if (target != nullptr && (!TakeOnLooks(file.handle.Get(), *target) ||
                              !TakeOnIdentity(file.handle.Get(), file.folder.Get(), file.name, *target))) {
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

// File systems that write every changed block anew, where a reservation does not cover the overwrite
// of blocks the file has already.
bool CopiesOnWrite(const struct statfs& disk) {
    switch (static_cast<unsigned long>(disk.f_type)) {
    case 0x9123683EUL: // btrfs
    case 0x2FC12FC1UL: // ZFS
    case 0xCA451A4EUL: // bcachefs
    case 0x3434UL:     // NILFS
        return true;
    default:
        return false;
    }
}

bool HasRoom(const struct statfs& disk, off_t size) {
    return static_cast<unsigned long long>(disk.f_bavail) * static_cast<unsigned long long>(disk.f_bsize) >=
           static_cast<unsigned long long>(size);
}

// True for a folder marked append-only or immutable: a name made there can never be removed. False also
// where its flags cannot be read; a refused rename then still ends in place.
bool KeepsItsNames(int folder) {
    const UniqueFd readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    if (!readable.IsOpen() || ioctl(readable.Get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// Opens the spool at the first place from `from` on that takes one: an unnamed file on the target's own
// file system, where the target needs room anyway, then an unnamed file in TMPDIR, then memory. Unnamed,
// so no end of the process can leave it behind.
void OpenSpool(State& file, SpoolAt from) {
    file.handle.Reset();
    file.spoolAt = SpoolAt::Memory;
    if (from == SpoolAt::Folder) {
        // A new file may become this very spool (LinkSpool): it is made as a redirect makes one.
        file.handle.Reset(
            openat(file.folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, file.isNew ? 0666 : 0600));
        if (file.handle.IsOpen()) {
            file.spoolAt = SpoolAt::Folder;
            return;
        }
    }
    if (from == SpoolAt::Memory)
        return;
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/tmp";
    file.handle.Reset(open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (file.handle.IsOpen())
        file.spoolAt = SpoolAt::TemporaryFolder;
}

// Reads the first `size` bytes of `from` and hands them to `sink` piece by piece, with their offsets.
template <typename Sink> ErrorCode CopyPieces(int from, off_t size, Sink&& sink) {
    std::vector<char> piece(static_cast<std::size_t>(std::min<off_t>(CopyPiece, size)));
    for (off_t offset = 0; offset < size;) {
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(CopyPiece, size - offset));
        const ssize_t got = pread(from, piece.data(), wanted, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? LastError() : EIO;
        if (const ErrorCode code =
                sink(std::string_view(piece.data(), static_cast<std::size_t>(got)), offset);
            code != 0)
            return code;
        offset += got;
    }
    return 0;
}

// The spool has no room for more (a full disk, a quota, a file-size limit): its first `kept` bytes go on
// to the next place that takes a spool.
ErrorCode MoveSpool(State& file, off_t kept) {
    const UniqueFd old(std::move(file.handle));
    SpoolAt next = file.spoolAt == SpoolAt::Folder ? SpoolAt::TemporaryFolder : SpoolAt::Memory;
    for (;;) {
        OpenSpool(file, next);
        if (file.spoolAt == SpoolAt::Memory) {
            file.held.clear();
            return CopyPieces(old.Get(), kept, [&file](std::string_view piece, off_t) {
                file.held.append(piece);
                return ErrorCode{0};
            });
        }
        const ErrorCode code = CopyPieces(old.Get(), kept, [&file](std::string_view piece, off_t) {
            return WriteAll(file.handle.Get(), piece);
        });
        if (code == 0)
            return 0;
        file.handle.Reset();
        file.spoolAt = SpoolAt::Memory;
        if (!OutOfRoom(code))
            return code;
        next = SpoolAt::Memory;
    }
}

// Holds the output back for a stream or device that is the template itself: writing it while the
// template is read would feed the output back into the template.
void HoldBack(State& file, int stream) {
    file.way = State::Way::Held;
    file.stream = stream;
    OpenSpool(file, SpoolAt::TemporaryFolder);
}

ErrorCode WriteToSpool(State& file, std::string_view data) {
    for (;;) {
        if (file.spoolAt == SpoolAt::Memory) {
            file.held.append(data);
            return 0;
        }
        const off_t kept = lseek(file.handle.Get(), 0, SEEK_CUR);
        const ErrorCode code = WriteAll(file.handle.Get(), data);
        if (code == 0 || !OutOfRoom(code) || kept < 0)
            return code;
        if (const ErrorCode moved = MoveSpool(file, kept); moved != 0)
            return moved;
    }
}

// Opens the existing target for the in-place write: for reading too where the user may, since the
// system's emulated reservation reads the file on file systems without a reservation of their own.
ErrorCode OpenTarget(State& file) {
    file.target.Reset(openat(file.folder.Get(), file.name.c_str(), O_RDWR | file.noFollow | O_CLOEXEC));
    if (!file.target.IsOpen() && errno == EACCES)
        file.target.Reset(openat(file.folder.Get(), file.name.c_str(), O_WRONLY | file.noFollow | O_CLOEXEC));
    return file.target.IsOpen() ? 0 : LastError();
}

ErrorCode OpenInPlace(State& file, const struct stat& target) {
    if (const ErrorCode code = OpenTarget(file); code != 0)
        return code;
    file.mode = target.st_mode & 07777;
    file.way = State::Way::InPlace;
    OpenSpool(file, SpoolAt::Folder);
    return 0;
}

// A new file: beside it a temporary file, renamed when complete; but in a folder that keeps its names,
// the file itself, made when the output is complete.
ErrorCode OpenNew(State& file) {
    if (!KeepsItsNames(file.folder.Get()))
        return OpenTemporary(file, nullptr);
    if (faccessat(file.folder.Get(), ".", W_OK, AT_EACCESS) != 0)
        return LastError();
    file.isNew = true;
    file.way = State::Way::InPlace;
    OpenSpool(file, SpoolAt::Folder);
    return 0;
}

// The whole new content in a spool in the target's folder becomes the new file in one step, so a failure
// leaves no name behind. False when it cannot (the spool is elsewhere, no /proc, the name is taken).
bool LinkSpool(const State& file) {
    if (file.spoolAt != SpoolAt::Folder)
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(file.handle.Get());
    return linkat(AT_FDCWD, self.c_str(), file.folder.Get(), file.name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
           linkat(file.handle.Get(), "", file.folder.Get(), file.name.c_str(), AT_EMPTY_PATH) == 0;
}

ErrorCode WithinFileSizeLimit(off_t size) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur)
        return EFBIG;
    return 0;
}

// Waits until no other run writes the file in place. Where the file system keeps no locks the write goes
// on without one.
ErrorCode LockWhole(int target) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET; // start 0, length 0: the whole file, however long it grows
    while (fcntl(target, F_OFD_SETLKW, &whole) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS)
            return 0;
        return LastError();
    }
    return 0;
}

// Reserves [0, size) of the target. Where the file system has no reservation of its own, the system's
// emulation does it, which must read the file; a target open for writing only gets a check of the free
// space instead, with room for the blocks that map the file.
ErrorCode Allocate(int target, off_t size, const struct stat& before, const struct statfs& disk) {
    if (fallocate(target, 0, 0, size) == 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return LastError();
    if ((fcntl(target, F_GETFL) & O_ACCMODE) == O_RDWR)
        return static_cast<ErrorCode>(posix_fallocate(target, 0, size));
    const off_t held = static_cast<off_t>(before.st_blocks) * 512;
    return size <= held || HasRoom(disk, size - held + size / 256 + (1 << 16)) ? 0 : ENOSPC;
}

// Makes sure that writing `size` bytes from the start of the target cannot run out of room, or fails
// with the target as it was.
ErrorCode Reserve(int target, off_t size, const struct stat& before) {
    struct statfs disk {};
    if (fstatfs(target, &disk) != 0)
        return LastError();
    // Blocks shared with another file (a reflink copy) are given their own first, or the overwrite needs
    // new ones; file systems without sharing refuse this.
    bool unshared = false;
    if (const off_t overlap = std::min(size, before.st_size); overlap > 0) {
        unshared = fallocate(target, FALLOC_FL_UNSHARE_RANGE, 0, overlap) == 0;
        if (!unshared && OutOfRoom(LastError()))
            return LastError();
    }
    if (CopiesOnWrite(disk) && !unshared && !HasRoom(disk, size))
        return ENOSPC;
    if (size == 0)
        return 0;
    const ErrorCode code = Allocate(target, size, before, disk);
    if (code != 0 && ftruncate(target, before.st_size) != 0) {
        // The reservation left the file as long as it was or longer; zeros past its end are all that
        // can remain.
    }
    return code;
}

// Copies the spool (or the held output) of `size` bytes to the start of the target.
ErrorCode CopyIntoTarget(const State& file, off_t size) {
    if (file.spoolAt == SpoolAt::Memory)
        return WriteAll(file.target.Get(), file.held, 0);
    return CopyPieces(file.handle.Get(), size, [&file](std::string_view piece, off_t offset) {
        return WriteAll(file.target.Get(), piece, offset);
    });
}

// Every failure that can be foreseen (file-size limit, lock, room, copy on write) is met before the first
// byte of the target changes.
Os::OutputFailure WriteInPlace(State& file) {
    const off_t size = file.spoolAt == SpoolAt::Memory ? static_cast<off_t>(file.held.size())
                                                       : lseek(file.handle.Get(), 0, SEEK_END);
    if (size < 0)
        return {LastError(), true};
    if (const ErrorCode code = WithinFileSizeLimit(size); code != 0)
        return {code, true};
    if (file.isNew) {
        if (LinkSpool(file))
            return {};
        file.target.Reset(openat(file.folder.Get(), file.name.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.target.IsOpen())
            return {LastError(), false};
    }
    if (!file.target.IsOpen())
        if (const ErrorCode code = OpenTarget(file); code != 0)
            return {code, false};
    if (const ErrorCode code = LockWhole(file.target.Get()); code != 0)
        return {code, true};
    // A signal now would leave half a file: it waits until the file is whole.
    PosixSignals::HeldSignals held;
    struct stat before {};
    if (fstat(file.target.Get(), &before) != 0)
        return {LastError(), true};
    ErrorCode code = Reserve(file.target.Get(), size, before);
    if (OutOfRoom(code) && file.spoolAt == SpoolAt::Folder) {
        // The spool itself takes the room the target needs: it moves away, and the room is asked again.
        code = MoveSpool(file, size);
        if (code == 0)
            code = Reserve(file.target.Get(), size, before);
    }
    if (code == 0)
        code = CopyIntoTarget(file, size);
    if (code == 0 && ftruncate(file.target.Get(), size) != 0)
        code = LastError();
    if (code != 0)
        return {code, true};
    if (!file.isNew)
        RestoreMode(file.target.Get(), file.mode);
    const int closed = close(file.target.Release());
    return {closed == 0 ? 0 : LastError(), true};
}

// Rename refused where writing in place still works: a file mounted on its own (EBUSY, EXDEV), a read-only
// folder, a folder that keeps its names.
bool RefusesRename(ErrorCode code) {
    return code == EBUSY || code == EXDEV || code == EROFS || code == EPERM;
}

// The complete temporary file loses its name and becomes the spool of an in-place write.
ErrorCode SpoolFromTemporary(State& file) {
    UniqueFd spool(openat(file.folder.Get(), file.temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const ErrorCode code = spool.IsOpen() ? 0 : LastError();
    RemoveTemporary(file);
    if (code != 0)
        return code;
    file.handle = std::move(spool);
    file.spoolAt = SpoolAt::Folder;
    file.way = State::Way::InPlace;
    return 0;
}

// A stream of the process, held back when it is the template's own file.
ErrorCode OpenStream(State& file, int stream, const std::string& source) {
    struct stat status {};
    const ErrorCode code = UseStream(file, stream);
    if (code == 0 && fstat(stream, &status) == 0 && IsSourceFile(source, status))
        HoldBack(file, stream);
    return code;
}

// Copies the held output to `to`, at its position.
ErrorCode CopyHeld(const State& file, int to) {
    if (file.spoolAt == SpoolAt::Memory)
        return WriteAll(to, file.held);
    const off_t size = lseek(file.handle.Get(), 0, SEEK_CUR);
    if (size < 0)
        return LastError();
    return CopyPieces(file.handle.Get(), size,
                      [to](std::string_view piece, off_t) { return WriteAll(to, piece); });
}

// Passes the held output on to its stream, or to the target opened only now; the template has been read.
OutputFailure PassOnHeld(State& file) {
    if (file.stream >= 0)
        return {CopyHeld(file, file.stream), true};
    UniqueFd target(
        openat(file.folder.Get(), file.name.c_str(), O_WRONLY | O_TRUNC | file.noFollow | O_CLOEXEC));
    if (!target.IsOpen())
        return {LastError(), false};
    const ErrorCode code = CopyHeld(file, target.Get());
    const int closed = close(target.Release());
    if (code != 0)
        return {code, true};
    return {closed == 0 ? 0 : LastError(), false};
}

ErrorCode CreateFor(const std::string& name, const std::string& source, State& file) {
    if (name.empty())
        return ENOENT;
    OutputPlace place;
    const ErrorCode found = FindOutputPlace(name, place);
    file.folder = std::move(place.folder);
    if (found != 0)
        return found;
    if (place.stream >= 0)
        return OpenStream(file, place.stream, source);
    file.name = place.name;
    file.noFollow = place.throughLink ? 0 : O_NOFOLLOW;
    const struct stat& status = place.status;
    if (!place.exists)
        return place.systemFolder ? ENOENT : OpenNew(file); // nothing is made in /dev or /proc
    if (IsProtectedInFolder(place.folderStatus, status.st_uid))
        return EACCES;
    // A file reached through the link of a process has no name of its own to replace.
    if (!S_ISREG(status.st_mode) || (place.systemFolder && !place.throughLink)) {
        if (IsSourceFile(source, status)) {
            HoldBack(file, -1); // opened at the commit
            return 0;
        }
        return OpenDirectly(file);
    }
    // A file without any write permission is read-only for everybody, root included, as a read-only
    // file is on Windows; so is one this user may not write.
    if ((status.st_mode & 0222) == 0)
        return EACCES;
    if (faccessat(file.folder.Get(), file.name.c_str(), W_OK, AT_EACCESS) != 0)
        return LastError();
    if (status.st_nlink == 1 && !place.throughLink && !KeepsItsNames(file.folder.Get())) {
        const ErrorCode code = OpenTemporary(file, &status);
        if (!RefusesNewFile(code))
            return code;
    }
    return OpenInPlace(file, status);
}

void Discard(State& file) {
    RemoveTemporary(file);
    file.target.Reset();
    file.folder.Reset();
    file.held.clear();
}

PosixOutputFile::~PosixOutputFile() {
    Discard(*this);
}

} // namespace

namespace Os {

ErrorCode CreateOutputFile(const std::string& name, const std::string& source, OutputFile& output) {
    output.state = std::make_unique<State>();
    return CreateFor(name, source, StateOf(output));
}

ErrorCode WriteOutputFile(OutputFile& output, std::string_view data) {
    State& file = StateOf(output);
    if (file.way == State::Way::InPlace || file.way == State::Way::Held)
        return WriteToSpool(file, data);
    return WriteAll(file.way == State::Way::Stream ? file.stream : file.handle.Get(), data);
}

ErrorCode CreateStandardOutputFile(const std::string& source, OutputFile& output) {
    output.state = std::make_unique<State>();
    return OpenStream(StateOf(output), STDOUT_FILENO, source);
}

OutputFailure CommitOutputFile(OutputFile& output) {
    State& file = StateOf(output);
    switch (file.way) {
    case State::Way::Stream:
        return {};
    case State::Way::InPlace:
        return WriteInPlace(file);
    case State::Way::Held:
        return PassOnHeld(file);
    case State::Way::Direct:
    case State::Way::Rename:
        break;
    }
    if (file.way == State::Way::Rename && file.mode != 0)
        RestoreMode(file.handle.Get(), file.mode);
    // No fsync: the rename already keeps a failed or interrupted run from touching the target, and
    // forcing every output to disk would cost more than the whole expansion.
    const int closed = close(file.handle.Release());
    if (closed != 0)
        return {LastError(), false};
    if (file.way == State::Way::Direct)
        return {};
    ErrorCode refused = 0;
    {
        PosixSignals::HeldSignals held;
        if (renameat(file.folder.Get(), file.temporary.c_str(), file.folder.Get(), file.name.c_str()) == 0) {
            PosixSignals::ForgetTemporaryFile();
            file.temporary.clear(); // now the target's name
            return {};
        }
        refused = LastError();
    }
    if (file.mode == 0 || !RefusesRename(refused))
        return {refused, false};
    if (const ErrorCode code = SpoolFromTemporary(file); code != 0)
        return {code, true};
    return WriteInPlace(file);
}

void DiscardOutputFile(OutputFile& output) {
    if (output.state)
        Discard(StateOf(output));
}

} // namespace Os
