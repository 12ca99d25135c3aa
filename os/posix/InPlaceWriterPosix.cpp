#include "os/posix/InPlaceWriterPosix.h"

#include "os/posix/FileCallsLinux.h"
#include "os/posix/ReservationPosix.h"
#include "os/posix/SignalsPosix.h"
#include "os/posix/TemporaryFilePosix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Os::ErrorCode;

ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

ErrorCode WithinFileSizeLimit(off_t size) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur)
        return EFBIG;
    return 0;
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
    if (target.isNew) {
        // The whole new content in a spool in the target's folder becomes the new file in one step, so a
        // failure leaves no name behind.
        if (spool.Where() == Spool::Place::Folder &&
            LinkUnnamedFile(spool.Descriptor(), target.folder, target.name))
            return {};
        target.file.Reset(openat(target.folder, target.name.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!target.file.IsOpen())
            return {LastError(), false};
    }
    if (!target.file.IsOpen())
        if (const ErrorCode code = OpenTarget(target); code != 0)
            return {code, false};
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
    if (code == 0)
        code = spool.CopyTo(target.file.Get(), Spool::At::Start);
    if (code == 0 && ftruncate(target.file.Get(), size) != 0)
        code = LastError();
    if (code != 0)
        return {code, true};
    if (!target.isNew)
        RestoreMode(target.file.Get(), target.mode);
    const int closed = close(target.file.Release());
    return {closed == 0 ? 0 : LastError(), true};
}
