#include "os/posix/ReservationPosix.h"

#include "os/posix/FileCallsLinux.h"
#include "os/posix/SpoolPosix.h"
#include "os/posix/SyncPosix.h"
#include "os/posix/WriteAllPosix.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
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

// Writes a zero byte into every block of [from, size), past the end of the file: no old byte changes.
[[nodiscard]] ErrorCode WriteZerosPastEnd(int target, off_t from, off_t size) {
    constexpr off_t Block = 4096;
    for (off_t at = size - 1; at >= from; at -= Block)
        if (const ErrorCode code = WriteAll(target, std::string_view("", 1), at); code != 0)
            return code;
    return 0;
}

// Reserves [0, size) of the target where the file system has no reservation of its own, by writing:
// the system's emulation where the file may be read (it writes a zero byte into every block that reads
// as zero), else a zero byte into every new block past its end after a check of the free space, with
// room for the blocks that map the file. The bytes are then flushed, so that a file system that
// reports a lack of room only then (a network file system, a quota) reports it now.
[[nodiscard]] ErrorCode ReserveByWriting(int target, off_t size, const struct stat& before) {
    ErrorCode code = 0;
    if ((fcntl(target, F_GETFL) & O_ACCMODE) == O_RDWR) {
        code = static_cast<ErrorCode>(posix_fallocate(target, 0, size));
    } else {
        const off_t held = static_cast<off_t>(before.st_blocks) * 512;
        if (size > held && !HasRoom(target, size - held + size / 256 + (1 << 16)))
            return ENOSPC;
        code = WriteZerosPastEnd(target, before.st_size, size);
    }
    return code != 0 ? code : SyncFile(target, false);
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
    ErrorCode code = ReserveNatively(target, size);
    if (code == EOPNOTSUPP)
        code = ReserveByWriting(target, size, before);
    if (code != 0 && ftruncate(target, before.st_size) != 0) {
        // The reservation left the file as long as it was or longer; zeros past its end are all that
        // can remain.
    }
    return code;
}
