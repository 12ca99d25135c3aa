// Files on POSIX: existence and kind, reading in pieces and absolute names (output files are in
// OutputFilePosix.cpp).
#include "os/PlatformFiles.h"
#include "os/posix/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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

// Opens the file for reading; a directory is refused as reading one would be.
[[nodiscard]] Os::ErrorCode OpenForReading(const std::string& name, UniqueFd& file) {
    if (name.empty())
        return ENOENT;
    file.Reset(open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        return static_cast<Os::ErrorCode>(errno);
    struct stat status {};
    if (fstat(file.Get(), &status) == 0 && S_ISDIR(status.st_mode))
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

// Reads the descriptor to its end, or until `onPiece` returns false.
[[nodiscard]] Os::ErrorCode ReadPieces(int fd, const std::function<bool(std::string_view)>& onPiece) {
    char piece[1 << 16];
    for (;;) {
        const ssize_t got = ReadSome(fd, piece, sizeof piece);
        if (got < 0)
            return static_cast<Os::ErrorCode>(errno);
        if (got == 0 || !onPiece(std::string_view(piece, static_cast<std::size_t>(got))))
            return 0;
    }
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

bool IsStandardOutput(const std::string& name) {
    // The same open file, whatever the name: stat follows /dev/stdout and /proc/self/fd/1 to it.
    struct stat named {};
    struct stat output {};
    return !name.empty() && stat(name.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &output) == 0 &&
           named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

ErrorCode ReadFileInPieces(const std::string& name, const std::function<bool(std::string_view)>& onPiece) {
    UniqueFd file;
    if (const ErrorCode code = OpenForReading(name, file); code != 0)
        return code;
    return ReadPieces(file.Get(), onPiece);
}

ErrorCode ReadStandardInputInPieces(const std::function<bool(std::string_view)>& onPiece) {
    return ReadPieces(STDIN_FILENO, onPiece);
}

} // namespace Os
