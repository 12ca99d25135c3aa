/*
 * Wraps Linux system calls on descriptors that the caller keeps open. Outcomes become an error
 * code, or a bool for yes-or-no questions and simple success. Several calls turn missing support
 * into a mild answer, so that callers need no case of their own for it. The folder and file-system
 * questions share one lookup of the kind.
 */
#include "os/posix/FileCallsLinux.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Call it straight after the failing call, since a later one may overwrite errno.
[[nodiscard]] Os::ErrorCode LastError() {
    return static_cast<Os::ErrorCode>(errno);
}

bool FileSystemKind(int file, unsigned long& kind) {
    struct statfs disk {};
    if (fstatfs(file, &disk) != 0)
        return false;
    kind = static_cast<unsigned long>(disk.f_type);
    return true;
}

} // namespace

UniqueFd OpenUnnamedFile(int folder, const char* name, mode_t mode) {
    return UniqueFd(openat(folder, name, O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
}

bool LinkUnnamedFile(int file, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    // Following the /proc link reaches the open file itself: descriptor 7 is linked through
    // /proc/self/fd/7. The second form needs no /proc.
    return linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
           linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

void StartWriteback(int file) {
    // Offset 0 with length 0 means up to the end of the file.
    if (sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE) != 0) {
        // Only a head start: the sync that follows writes whatever this did not.
    }
}

Os::ErrorCode LockWholeFile(int file) {
    // Zeroed because an open-file lock requires l_pid to be 0.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET; // start 0, length 0: the whole file, however long it grows
    while (fcntl(file, F_OFD_SETLKW, &whole) != 0) {
        if (errno == EINTR)
            continue;
        // The caller goes on without a lock here, so 0 does not prove that one is held.
        if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS)
            return 0;
        return LastError();
    }
    return 0;
}

Os::ErrorCode ReserveNatively(int file, off_t size) {
    // Mode 0 also lengthens a file shorter than `size`; a size of 0 fails with EINVAL.
    if (fallocate(file, 0, 0, size) == 0)
        return 0;
    return errno == ENOSYS ? EOPNOTSUPP : LastError();
}

Os::ErrorCode UnshareBlocks(int file, off_t size) {
    return fallocate(file, FALLOC_FL_UNSHARE_RANGE, 0, size) == 0 ? 0 : LastError();
}

bool CopiesOnWrite(int file) {
    unsigned long kind = 0;
    if (!FileSystemKind(file, kind))
        return false;
    switch (kind) {
    case 0x9123683EUL: // btrfs
    case 0x2FC12FC1UL: // ZFS
    case 0xCA451A4EUL: // bcachefs
    case 0x3434UL:     // NILFS
        return true;
    default:
        return false;
    }
}

bool ReadFileFlags(int file, int& flags) {
    flags = 0;
    if (ioctl(file, FS_IOC_GETFLAGS, &flags) == 0)
        return true;
    flags = 0;
    // Other errors return false, so unknown flags are not taken for none.
    return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL;
}

bool WriteFileFlags(int file, int flags) {
    return ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
}

// TakeOnIdentity asks this before copying flags, as a file carrying either cannot be renamed.
bool ForbidChanges(int flags) {
    return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

bool KeepsItsNames(int folder) {
    // The flags cannot be read through an O_PATH descriptor, so the folder is opened anew.
    const UniqueFd readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0; // stays 0 where the file system keeps no such flags
    return readable.IsOpen() && ReadFileFlags(readable.Get(), flags) && ForbidChanges(flags);
}

bool IsKernelFolder(int folder) {
    unsigned long kind = 0;
    // An unknown kind counts as an ordinary folder.
    if (!FileSystemKind(folder, kind))
        return false;
    switch (kind) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
        return true;
    default:
        return false;
    }
}

bool IsProcessFolder(int folder) {
    unsigned long kind = 0;
    return FileSystemKind(folder, kind) && kind == PROC_SUPER_MAGIC;
}
