// Files on POSIX: existence, whole-file read and write, absolute names and error texts.
#include "os/OsServices.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Closes the descriptor when the scope ends, on every path.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

// Folds "." and ".." and repeated slashes out of an absolute path, without asking the file system.
std::string NormalisedPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    if (result.empty() || (!path.empty() && path.back() == '/' && !parts.empty()))
        result += "/";
    return result;
}

// Asks for huge pages under a large buffer: a template of many megabytes then costs a few page faults
// instead of one for every 4 KiB. Only a hint; nothing depends on it.
void PreferLargePages(void* begin, std::size_t size) {
    constexpr std::uintptr_t Huge = 2u << 20;
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + Huge - 1) & ~(Huge - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(Huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Opens the file for reading and tells what it is; a directory is refused as reading one would be.
Os::ErrorCode OpenForReading(const std::string& name, Descriptor& file, struct stat& status) {
    if (name.empty())
        return ENOENT;
    file.fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0)
        return static_cast<Os::ErrorCode>(errno);
    if (fstat(file.fd, &status) == 0 && S_ISDIR(status.st_mode))
        return EISDIR;
    return 0;
}

// One read, tried again when a signal interrupted it.
ssize_t ReadSome(int fd, char* buffer, std::size_t room) {
    ssize_t got = 0;
    do
        got = read(fd, buffer, room);
    while (got < 0 && errno == EINTR);
    return got;
}

} // namespace

namespace Os {

bool IsExistingFile(const std::string& name) {
    struct stat status {};
    return !name.empty() && stat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string AbsoluteName(const std::string& name) {
    if (name.empty())
        return std::string();
    return NormalisedPath(name.front() == '/' ? name : CurrentDirectory() + "/" + name);
}

bool IsRegularFile(const std::string& name) {
    struct stat status {};
    return !name.empty() && stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

ErrorCode ReadWholeFile(const std::string& name, std::string& content) {
    content.clear();
    Descriptor file{-1};
    struct stat status {};
    if (const ErrorCode code = OpenForReading(name, file, status); code != 0)
        return code;
    // Read straight into the text, sized from the file; then on until the end, since pipes have no
    // size and a file may grow while it is read.
    std::size_t filled = 0;
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        content.reserve(static_cast<std::size_t>(status.st_size));
        PreferLargePages(content.data(), content.capacity());
        content.resize(static_cast<std::size_t>(status.st_size));
    }
    char chunk[1 << 16];
    for (;;) {
        const bool intoContent = filled < content.size();
        char* target = intoContent ? content.data() + filled : chunk;
        const std::size_t room = intoContent ? content.size() - filled : sizeof chunk;
        const ssize_t got = ReadSome(file.fd, target, room);
        if (got < 0) {
            content.clear();
            return static_cast<ErrorCode>(errno);
        }
        if (got == 0) {
            content.resize(filled); // a file that shrank while it was read
            return 0;
        }
        if (!intoContent)
            content.append(chunk, static_cast<std::size_t>(got));
        filled += static_cast<std::size_t>(got);
    }
}

ErrorCode ReadFileInPieces(const std::string& name, const std::function<bool(std::string_view)>& onPiece) {
    Descriptor file{-1};
    struct stat status {};
    if (const ErrorCode code = OpenForReading(name, file, status); code != 0)
        return code;
    char piece[1 << 16];
    for (;;) {
        const ssize_t got = ReadSome(file.fd, piece, sizeof piece);
        if (got < 0)
            return static_cast<ErrorCode>(errno);
        if (got == 0 || !onPiece(std::string_view(piece, static_cast<std::size_t>(got))))
            return 0;
    }
}

std::string ErrorText(ErrorCode code) {
    return std::strerror(static_cast<int>(code));
}

} // namespace Os
