#include "os/posix/FileIdentityPosix.h"

#include "os/posix/FileCallsLinux.h"
#include "os/posix/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using Attributes = std::map<std::string, std::string>;

// Fills `buffer` by `read`, which answers as flistxattr and fgetxattr do; false on failure.
template <typename Read> bool ReadSized(std::string& buffer, Read read) {
    for (;;) {
        ssize_t size = read(nullptr, 0);
        if (size < 0)
            return false;
        buffer.resize(static_cast<std::size_t>(size));
        size = read(buffer.data(), buffer.size());
        if (size >= 0) {
            buffer.resize(static_cast<std::size_t>(size));
            return true;
        }
        if (errno != ERANGE) // it grew in between: ask again
            return false;
    }
}

// Every extended attribute of the file that this user can see; none where the file system has none.
bool ReadAttributes(int descriptor, Attributes& attributes) {
    attributes.clear();
    std::string names;
    if (!ReadSized(names, [&](char* into, std::size_t size) { return flistxattr(descriptor, into, size); }))
        return errno == ENOTSUP;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        std::string value;
        if (!ReadSized(value, [&](char* into, std::size_t size) {
                return fgetxattr(descriptor, name.c_str(), into, size);
            }))
            return false;
        attributes.emplace(name, std::move(value));
    }
    return true;
}

// Makes the attributes of `descriptor` those of `wanted`.
bool WriteAttributes(int descriptor, const Attributes& present, const Attributes& wanted) {
    for (const auto& [name, value] : present)
        if (wanted.count(name) == 0 && fremovexattr(descriptor, name.c_str()) != 0)
            return false;
    for (const auto& [name, value] : wanted) {
        const auto now = present.find(name);
        if ((now == present.end() || now->second != value) &&
            fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

// The target opened only to read what it carries: for reading where it may be read, else for writing,
// which the caller has already found allowed; nothing is written through it.
UniqueFd OpenToInspect(int folder, const std::string& name) {
    for (const int access : {O_RDONLY, O_WRONLY}) {
        UniqueFd descriptor(
            openat(folder, name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (descriptor.IsOpen() || errno != EACCES)
            return descriptor;
    }
    return UniqueFd();
}

} // namespace

bool TakeOnIdentity(int replacement, int folder, const std::string& name, const struct stat& target) {
    UniqueFd original = OpenToInspect(folder, name);
    if (!original.IsOpen())
        return false;
    Attributes wanted;
    int wantedFlags = 0;
    const bool read = ReadAttributes(original.Get(), wanted) && ReadFileFlags(original.Get(), wantedFlags);
    original.Reset();
    if (!read || ForbidChanges(wantedFlags))
        return false;
    Attributes present;
    int presentFlags = 0;
    if (!ReadAttributes(replacement, present) || !ReadFileFlags(replacement, presentFlags))
        return false;
    if (!WriteAttributes(replacement, present, wanted))
        return false;
    if (presentFlags != wantedFlags && !WriteFileFlags(replacement, wantedFlags))
        return false;
    // What was asked for may not be what the file system keeps: only what the file shows counts.
    struct stat now {};
    return ReadAttributes(replacement, present) && present == wanted &&
           ReadFileFlags(replacement, presentFlags) && presentFlags == wantedFlags &&
           fstat(replacement, &now) == 0 && (now.st_mode & 07777) == (target.st_mode & 07777);
}
