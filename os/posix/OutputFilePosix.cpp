// Writing an output file on POSIX: the text goes to a temporary file beside the target, which is renamed
// over the target only once everything is written, so a failed run never leaves a half-written file or
// destroys an input of the same name. Targets that are not regular files (devices, pipes) are written
// directly.
#include "os/OsServices.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Os::ErrorCode;
using Os::WriteOutcome;
using Os::WriteResult;

WriteResult Failed(WriteOutcome outcome, int code) {
    return {outcome, static_cast<ErrorCode>(code)};
}

// Writes all bytes; false with errno set when the descriptor takes fewer.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

WriteResult WriteDirectly(const std::string& name, std::string_view data) {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failed(WriteOutcome::CannotCreate, errno);
    const bool written = WriteAll(fd, data);
    const int writeError = errno;
    close(fd);
    return written ? WriteResult{WriteOutcome::Written, 0} : Failed(WriteOutcome::ShortWrite, writeError);
}

// The file a name finally denotes: a symbolic link is followed, so the link itself stays a link.
std::string ResolvedTarget(const std::string& name) {
    char resolved[PATH_MAX];
    struct stat link {};
    if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        realpath(name.c_str(), resolved) != nullptr)
        return resolved;
    return name;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes a complete temporary file with the target's permissions, then renames it over the target.
WriteResult ReplaceWhole(const std::string& target, const struct stat* existing, std::string_view data) {
    const std::string folder = FolderOf(target);
    std::string temporary = folder + "/.fillvar-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed(WriteOutcome::CannotCreate, errno);
    if (existing != nullptr) {
        fchmod(fd, existing->st_mode & 07777);
        if (fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            // Only root may give a file away; anyone else keeps the file as their own, like a new one.
        }
    } else {
        fchmod(fd, NewFileMode());
    }
    const bool written = WriteAll(fd, data) && fsync(fd) == 0;
    const int writeError = errno;
    close(fd);
    if (!written) {
        unlink(temporary.c_str());
        return Failed(WriteOutcome::ShortWrite, writeError);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        return Failed(WriteOutcome::CannotCreate, renameError);
    }
    return {WriteOutcome::Written, 0};
}

} // namespace

namespace Os {

WriteResult WriteWholeFile(const std::string& name, std::string_view data) {
    if (name.empty())
        return Failed(WriteOutcome::CannotCreate, ENOENT);
    const std::string target = ResolvedTarget(name);
    struct stat status {};
    if (stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return Failed(WriteOutcome::CannotCreate, errno);
        struct stat link {};
        if (lstat(target.c_str(), &link) == 0)
            return WriteDirectly(target, data); // a link to nothing yet: create the file it names
        return ReplaceWhole(target, nullptr, data);
    }
    if (S_ISDIR(status.st_mode))
        return Failed(WriteOutcome::CannotCreate, EISDIR);
    if (!S_ISREG(status.st_mode))
        return WriteDirectly(target, data);
    // A file without any write permission is read-only for everybody, root included, as a read-only
    // file is on Windows; so is one this user may not write.
    if ((status.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)
        return Failed(WriteOutcome::CannotCreate, EACCES);
    const WriteResult replaced = ReplaceWhole(target, &status, data);
    // A writable file in a folder where no new file may be made is still written, in place.
    if (replaced.outcome == WriteOutcome::CannotCreate && (replaced.code == EACCES || replaced.code == EPERM))
        return WriteDirectly(target, data);
    return replaced;
}

} // namespace Os
