#include "os/posix/OutputPlacePosix.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using Os::ErrorCode;

// As many links as the kernel follows in one name.
constexpr int MostLinks = 40;

ErrorCode LastError() {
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

bool OnSameFileSystem(const struct stat& status, const char* path) {
    struct stat other {};
    return stat(path, &other) == 0 && other.st_dev == status.st_dev;
}

// The parts of a name from its last to its first, so the next one to walk is at the back.
void PushParts(const std::string& path, std::vector<std::string>& pending) {
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        const std::string part = path.substr(begin, end - begin);
        if (!part.empty() && part != ".")
            pending.push_back(part);
        if (slash == std::string::npos)
            break;
        end = slash;
    }
}

// The text of the link `name` in `folder`.
ErrorCode ReadLink(int folder, const std::string& name, std::string& target) {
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

// Replaces the folder descriptor of `place` by one for `name` inside it ("/" for the root).
ErrorCode EnterFolder(OutputPlace& place, const char* name) {
    const int next = openat(place.folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0)
        return LastError();
    if (place.folder != AT_FDCWD && place.folder >= 0)
        close(place.folder);
    place.folder = next;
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
    place.folder = AT_FDCWD;
    if (ErrorCode code = EnterFolder(place, name.front() == '/' ? "/" : "."); code != 0)
        return code;
    std::vector<std::string> pending;
    PushParts(name, pending);
    // "out/" and "." name folders, which are never written.
    if (pending.empty() || name.back() == '/')
        return EISDIR;
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (fstat(place.folder, &place.folderStatus) != 0)
            return LastError();
        if (part == "..") {
            if (ErrorCode code = EnterFolder(place, ".."); code != 0)
                return code;
            if (pending.empty())
                return EISDIR;
            continue;
        }
        struct stat status {};
        if (fstatat(place.folder, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !pending.empty())
                return LastError();
            place.name = part; // a new file
            break;
        }
        if (S_ISLNK(status.st_mode)) {
            if (++links > MostLinks)
                return ELOOP;
            if (IsProtectedInFolder(place.folderStatus, status.st_uid))
                return EACCES;
            std::string target;
            if (ErrorCode code = ReadLink(place.folder, part, target); code != 0)
                return code;
            if (target.front() == '/')
                if (ErrorCode code = EnterFolder(place, "/"); code != 0)
                    return code;
            const std::size_t before = pending.size();
            PushParts(target, pending);
            if (pending.size() == before && pending.empty())
                return EISDIR; // the last part is a link to "/" or "."
            continue;
        }
        if (pending.empty()) {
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
    place.systemFolder =
        OnSameFileSystem(place.folderStatus, "/dev") || OnSameFileSystem(place.folderStatus, "/proc");
    if (place.exists)
        place.stream = SameAsStandardStream(place.status);
    return 0;
}
