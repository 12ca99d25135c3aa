#include "os/posix/SyncPosix.h"

#include "os/posix/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The answers of a file system that has no sync for this kind of file.
bool CannotSync(int code) {
    return code == EINVAL || code == EOPNOTSUPP || code == ENOTSUP || code == ENOSYS;
}

} // namespace

Os::ErrorCode SyncFile(int file, bool allMetadata) {
    int result = 0;
    do
        result = allMetadata ? fsync(file) : fdatasync(file);
    while (result != 0 && errno == EINTR);
    return result == 0 || CannotSync(errno) ? 0 : static_cast<Os::ErrorCode>(errno);
}

Os::ErrorCode SyncFolder(int folder) {
    // A descriptor that only refers to the folder cannot be synced: one that reads it can. A folder
    // this user may not read (write and search only) is left to the system.
    const UniqueFd readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable.IsOpen())
        return errno == EACCES ? 0 : static_cast<Os::ErrorCode>(errno);
    return SyncFile(readable.Get(), true);
}
