#include "os/posix/OutputPlacePosix.h"

#include "os/posix/FileCallsLinux.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using Os::ErrorCode;

// As many links as the kernel follows in one name.
constexpr int MostLinks = 40;

[[nodiscard]] ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

// The descriptor that a name of the process's own streams stands for; -1 for any other name.
int NamedStream(const std::string& name) {
    if (name == "/dev/stdin")
        return 0;
    if (name == "/dev/stdout")
        return 1;
    if (name == "/dev/stderr")
        return 2;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string number = name.substr(prefix.size());
        if (number.empty() || number.size() > 9 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(number);
    }
    return -1;
}

bool IsOpen(int descriptor) {
    return descriptor >= 0 && fcntl(descriptor, F_GETFD) != -1;
}

// Standard output or standard error when it is the same file as `status`; -1 otherwise.
int SameAsStandardStream(const struct stat& status) {
    for (const int descriptor : {1, 2}) {
        struct stat stream {};
        if (fstat(descriptor, &stream) == 0 && stream.st_dev == status.st_dev &&
            stream.st_ino == status.st_ino)
            return descriptor;
    }
    return -1;
}

// True for a folder of the file system mounted on /dev, and for one of the kernel's own file systems,
// where every file is an interface of the system and no file is made. Where nothing is mounted on /dev
// (a build root, a bare container) it is an ordinary folder.
bool IsSystemFolder(int folder, const struct stat& status) {
    if (IsKernelFolder(folder))
        return true;
    struct stat devices {};
    struct stat root {};
    return stat("/dev", &devices) == 0 && stat("/", &root) == 0 && devices.st_dev != root.st_dev &&
           devices.st_dev == status.st_dev;
}

// Stands for the end slash of a name in the list of parts: "out/" names a folder, never a file.
const std::string EndSlash = "/";

// The parts of a name from its last to its first, so the next one to walk is at the back. An end
// slash counts only at the end of the whole name: inside it, "a/" is "a".
void PushParts(const std::string& path, std::vector<std::string>& pending) {
    if (pending.empty() && !path.empty() && path.back() == '/')
        pending.push_back(EndSlash);
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        const std::string part = path.substr(begin, end - begin);
        if (!part.empty())
            pending.push_back(part);
        if (slash == std::string::npos)
            break;
        end = slash;
    }
}

// The text of the link `name` in `folder`.
[[nodiscard]] ErrorCode ReadLink(int folder, const std::string& name, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return LastError();
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return target.empty() ? ENOENT : 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The folder names are taken in: the current folder until the walk has entered one.
int FolderOf(const OutputPlace& place) {
    return place.folder.IsOpen() ? place.folder.Get() : AT_FDCWD;
}

// Replaces the folder descriptor of `place` by one for `name` inside it ("/" for the root).
[[nodiscard]] ErrorCode EnterFolder(OutputPlace& place, const char* name) {
    const int next = openat(FolderOf(place), name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0)
        return LastError();
    place.folder.Reset(next);
    return 0;
}

// Follows the system's link `name` in the folder of `place` to the open file or folder it stands for,
// as the kernel does: its text ("/var/log/held.log (deleted)", "pipe:[5]") need not be a name of it.
[[nodiscard]] ErrorCode FollowProcessLink(OutputPlace& place, const std::string& name, bool last) {
    UniqueFd next(openat(place.folder.Get(), name.c_str(), O_PATH | O_CLOEXEC));
    struct stat status {};
    if (!next.IsOpen() || fstat(next.Get(), &status) != 0)
        return LastError();
    if (last || !S_ISDIR(status.st_mode)) {
        if (!last)
            return ENOTDIR;
        if (S_ISDIR(status.st_mode))
            return EISDIR;
        place.name = name;
        place.exists = true;
        place.status = status;
        place.throughLink = true;
        return 0;
    }
    place.folder = std::move(next);
    return 0;
}

} // namespace

bool IsProtectedInFolder(const struct stat& folder, uid_t owner) {
    const bool stickyAndOpen = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return stickyAndOpen && owner != geteuid() && owner != folder.st_uid;
}

ErrorCode FindOutputPlace(const std::string& name, OutputPlace& place) {
    place = OutputPlace{};
    if (const int stream = NamedStream(name); IsOpen(stream)) {
        place.stream = stream;
        return 0;
    }
    if (ErrorCode code = EnterFolder(place, name.front() == '/' ? "/" : "."); code != 0)
        return code;
    std::vector<std::string> pending;
    PushParts(name, pending);
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part == EndSlash)
            return EISDIR; // "/", or a last link to "/"
        // As for a redirect, a file is never made for a name that ends in a slash.
        const bool endSlash = pending.size() == 1 && pending.back() == EndSlash;
        const bool last = pending.empty();
        if (fstat(place.folder.Get(), &place.folderStatus) != 0)
            return LastError();
        if (part == "." || part == "..") {
            if (part == "..")
                if (ErrorCode code = EnterFolder(place, ".."); code != 0)
                    return code;
            if (last || endSlash)
                return EISDIR;
            continue;
        }
        if (endSlash)
            return EISDIR;
        struct stat status {};
        if (fstatat(place.folder.Get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last)
                return LastError();
            place.name = part; // a new file
            break;
        }
        if (S_ISLNK(status.st_mode)) {
            if (++links > MostLinks)
                return ELOOP;
            if (IsProtectedInFolder(place.folderStatus, status.st_uid))
                return EACCES;
            if (IsProcessFolder(place.folder.Get())) {
                if (ErrorCode code = FollowProcessLink(place, part, last); code != 0)
                    return code;
                if (last)
                    break;
                continue;
            }
            std::string target;
            if (ErrorCode code = ReadLink(place.folder.Get(), part, target); code != 0)
                return code;
            if (target.front() == '/')
                if (ErrorCode code = EnterFolder(place, "/"); code != 0)
                    return code;
            PushParts(target, pending);
            continue;
        }
        if (last) {
            place.name = part;
            place.exists = true;
            place.status = status;
            break;
        }
        if (!S_ISDIR(status.st_mode))
            return ENOTDIR;
        if (ErrorCode code = EnterFolder(place, part.c_str()); code != 0)
            return code;
    }
    if (place.exists && S_ISDIR(place.status.st_mode))
        return EISDIR;
    place.systemFolder = IsSystemFolder(place.folder.Get(), place.folderStatus);
    if (place.exists)
        place.stream = SameAsStandardStream(place.status);
    return 0;
}

std::string FolderPartOf(const std::string& name) {
    std::size_t end = name.size();
    while (end > 1 && name[end - 1] == '/')
        --end;
    const std::size_t slash = name.rfind('/', end - 1);
    if (slash == std::string::npos)
        return std::string();
    std::size_t keep = slash;
    while (keep > 0 && name[keep - 1] == '/')
        --keep;
    return keep == 0 ? std::string("/") : name.substr(0, keep);
}
