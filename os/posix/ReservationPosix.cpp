#include "os/posix/ReservationPosix.h"

#include "os/posix/FileCallsLinux.h"
#include "os/posix/SpoolPosix.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Os::ErrorCode;

bool HasRoom(int file, off_t size) {
    struct statvfs disk {};
    return fstatvfs(file, &disk) == 0 &&
           static_cast<unsigned long long>(disk.f_bavail) * static_cast<unsigned long long>(disk.f_frsize) >=
               static_cast<unsigned long long>(size);
}

// Reserves [0, size) of the target. Where the file system has no reservation of its own, the system's
// emulation does it, which must read the file; a target open for writing only gets a check of the free
// space instead, with room for the blocks that map the file.
ErrorCode Allocate(int target, off_t size, const struct stat& before) {
    const ErrorCode native = ReserveNatively(target, size);
    if (native != EOPNOTSUPP)
        return native;
    if ((fcntl(target, F_GETFL) & O_ACCMODE) == O_RDWR)
        return static_cast<ErrorCode>(posix_fallocate(target, 0, size));
    const off_t held = static_cast<off_t>(before.st_blocks) * 512;
    return size <= held || HasRoom(target, size - held + size / 256 + (1 << 16)) ? 0 : ENOSPC;
}

} // namespace

ErrorCode Reserve(int target, off_t size, const struct stat& before) {
    struct statvfs disk {};
    if (fstatvfs(target, &disk) != 0)
        return static_cast<ErrorCode>(errno);
    // Blocks shared with another file (a reflink copy) are given their own first, or the overwrite needs
    // new ones; file systems without sharing refuse this.
    bool unshared = false;
    if (const off_t overlap = std::min(size, before.st_size); overlap > 0) {
        const ErrorCode code = UnshareBlocks(target, overlap);
        unshared = code == 0;
        if (OutOfRoom(code))
            return code;
    }
    if (CopiesOnWrite(target) && !unshared && !HasRoom(target, size))
        return ENOSPC;
    if (size == 0)
        return 0;
    const ErrorCode code = Allocate(target, size, before);
    if (code != 0 && ftruncate(target, before.st_size) != 0) {
        // The reservation left the file as long as it was or longer; zeros past its end are all that
        // can remain.
    }
    return code;
}
