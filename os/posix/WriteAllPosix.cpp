/*
 * Shrinks the view by what each write or pwrite stored until it is empty, so empty data succeeds
 * without a system call.
 */
#include "os/posix/WriteAllPosix.h"

#include <cerrno>
#include <unistd.h>

Os::ErrorCode WriteAll(int descriptor, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t written = offset < 0 ? write(descriptor, data.data(), data.size())
                                           : pwrite(descriptor, data.data(), data.size(), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? static_cast<Os::ErrorCode>(errno) : EIO;
        data.remove_prefix(static_cast<std::size_t>(written));
        // pwrite does not move the descriptor's position, so the offset must advance here: 10
        // bytes stored at 100 continue at 110.
        if (offset >= 0)
            offset += written;
    }
    return 0;
}
