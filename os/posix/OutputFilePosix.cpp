// Output files on POSIX: the text goes to a temporary file beside the target, which is renamed over the
// target only once everything is written, so a failed run never leaves a half-written file or destroys
// an input of the same name. Targets that are not regular files (devices, pipes) are written directly.
#include "os/OsServices.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Os::ErrorCode;
using Os::OutputFile;

ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

ErrorCode OpenDirectly(OutputFile& file) {
    const int fd = open(file.target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return LastError();
    file.handle = fd;
    return 0;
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

// A temporary file beside the target, with the permissions the target has or a new file would get.
ErrorCode OpenTemporary(OutputFile& file, const struct stat* existing) {
    std::string temporary = FolderOf(file.target) + "/.fillvar-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return LastError();
    if (existing != nullptr) {
        fchmod(fd, existing->st_mode & 07777);
        if (fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            // Only root may give a file away; anyone else keeps the file as their own, like a new one.
        }
    } else {
        fchmod(fd, NewFileMode());
    }
    file.handle = fd;
    file.temporary = temporary;
    return 0;
}

} // namespace

namespace Os {

ErrorCode CreateOutputFile(const std::string& name, OutputFile& file) {
    file = OutputFile{};
    if (name.empty())
        return ENOENT;
    file.target = ResolvedTarget(name);
    struct stat status {};
    if (stat(file.target.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return LastError();
        struct stat link {};
        if (lstat(file.target.c_str(), &link) == 0)
            return OpenDirectly(file); // a link to nothing yet: create the file it names
        return OpenTemporary(file, nullptr);
    }
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return OpenDirectly(file);
    // A file without any write permission is read-only for everybody, root included, as a read-only
    // file is on Windows; so is one this user may not write.
    if ((status.st_mode & 0222) == 0 || access(file.target.c_str(), W_OK) != 0)
        return EACCES;
    const ErrorCode code = OpenTemporary(file, &status);
    // A writable file in a folder where no new file may be made is still written, in place.
    if (code == EACCES || code == EPERM || code == EROFS)
        return OpenDirectly(file);
    return code;
}

ErrorCode WriteOutputFile(OutputFile& file, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(static_cast<int>(file.handle), data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? LastError() : EIO;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

ErrorCode CommitOutputFile(OutputFile& file) {
    // No fsync: the rename already keeps a failed or interrupted run from touching the target, and
    // forcing every output to disk would cost more than the whole expansion.
    const int closed = close(static_cast<int>(file.handle));
    file.handle = -1;
    ErrorCode code = closed == 0 ? 0 : LastError();
    if (code == 0 && !file.temporary.empty() && rename(file.temporary.c_str(), file.target.c_str()) != 0)
        code = LastError();
    if (code == 0)
        file.temporary.clear(); // now the target's name
    return code;
}

void DiscardOutputFile(OutputFile& file) {
    if (file.handle >= 0)
        close(static_cast<int>(file.handle));
    file.handle = -1;
    if (!file.temporary.empty())
        unlink(file.temporary.c_str());
    file.temporary.clear();
}

} // namespace Os
