#include "os/posix/InPlaceWriterPosix.h"

#include "os/posix/FileCallsLinux.h"
#include "os/posix/ReservationPosix.h"
#include "os/posix/SignalsPosix.h"
#include "os/posix/SyncPosix.h"
#include "os/posix/TemporaryFilePosix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Os::ErrorCode;

[[nodiscard]] ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

[[nodiscard]] ErrorCode WithinFileSizeLimit(off_t size) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur)
        return EFBIG;
    return 0;
}

// Copies the spool into the open target, under a lock and with the room made sure of first, and makes
// the new content durable before the lock goes.
[[nodiscard]] Os::OutputFailure WriteIntoTarget(InPlaceTarget& target, Spool& spool, off_t size) {
    // Waits until no other run writes the file in place.
    if (const ErrorCode code = LockWholeFile(target.file.Get()); code != 0)
        return {code, true};
    // A signal now would leave half a file: it waits until the file is whole.
    PosixSignals::HeldSignals held;
    struct stat before {};
    if (fstat(target.file.Get(), &before) != 0)
        return {LastError(), true};
    ErrorCode code = Reserve(target.file.Get(), size, before);
    if (OutOfRoom(code) && spool.Where() == Spool::Place::Folder) {
        // The spool itself takes the room the target needs: it moves away, and the room is asked again.
        code = spool.MoveOn(size);
        if (code == 0)
            code = Reserve(target.file.Get(), size, before);
    }
    if (code != 0)
        return {code, true};
    // From the first byte copied on, the old content is gone: a failure says how much of the new is there.
    code = spool.CopyTo(target.file.Get(), Spool::At::Start);
    if (code == 0 && ftruncate(target.file.Get(), size) != 0)
        code = LastError();
    if (code != 0)
        return {code, true, false, Os::Overwritten::Partly};
    if (!target.isNew)
        RestoreMode(target.file.Get(), target.mode);
    code = SyncFile(target.file.Get(), target.isNew);
    if (code == 0 && close(target.file.Release()) != 0) // lets go of the lock
        code = LastError();
    return {code, true, code != 0, code != 0 ? Os::Overwritten::Whole : Os::Overwritten::No};
}

// A new name, once the file it names is on the disk: the folder is synced too.
[[nodiscard]] Os::OutputFailure SyncNewName(int folder) {
    const ErrorCode code = SyncFolder(folder);
    return {code, false, code != 0};
}

// The new file made under its name and written like an existing one. Until it is complete, the name
// is removed again by a failure and by an ending signal, so the folder stays as it was.
[[nodiscard]] Os::OutputFailure WriteNewUnderItsName(InPlaceTarget& target, Spool& spool, off_t size) {
    PosixSignals::Removable removable;
    {
        PosixSignals::HeldSignals held;
        target.file.Reset(openat(target.folder, target.name.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!target.file.IsOpen())
            return {LastError(), false};
        removable.folder = target.folder;
        removable.name = target.name.c_str();
        PosixSignals::RememberTemporaryFile(removable);
    }
    Os::OutputFailure failure = WriteIntoTarget(target, spool, size);
    // A failure removes the new file again: the folder is as it was.
    failure.placed = false;
    failure.overwritten = Os::Overwritten::No;
    {
        PosixSignals::HeldSignals held;
        if (failure.code != 0) {
            target.file.Reset();
            unlinkat(target.folder, target.name.c_str(), 0);
        }
        PosixSignals::ForgetTemporaryFile(removable);
    }
    return failure.code != 0 ? failure : SyncNewName(target.folder);
}

} // namespace

ErrorCode OpenTarget(InPlaceTarget& target) {
    const char* name = target.name.c_str();
    target.file.Reset(openat(target.folder, name, O_RDWR | target.noFollow | O_CLOEXEC));
    if (!target.file.IsOpen() && errno == EACCES)
        target.file.Reset(openat(target.folder, name, O_WRONLY | target.noFollow | O_CLOEXEC));
    return target.file.IsOpen() ? 0 : LastError();
}

Os::OutputFailure WriteInPlace(InPlaceTarget& target, Spool& spool) {
    const off_t size = spool.Size();
    if (size < 0)
        return {LastError(), true};
    if (const ErrorCode code = WithinFileSizeLimit(size); code != 0)
        return {code, true};
    if (!target.isNew) {
        if (!target.file.IsOpen())
            if (const ErrorCode code = OpenTarget(target); code != 0)
                return {code, false};
        return WriteIntoTarget(target, spool, size);
    }
    // The whole new content in an unnamed file in the target's folder becomes the new file in one step,
    // once it is on the disk, so a failure or a crash leaves no name behind.
    if (spool.CanBeLinked()) {
        if (const ErrorCode code = SyncFile(spool.Descriptor(), true); code != 0)
            return {code, true};
        if (LinkUnnamedFile(spool.Descriptor(), target.folder, target.name))
            return SyncNewName(target.folder);
    }
    return WriteNewUnderItsName(target, spool, size);
}
