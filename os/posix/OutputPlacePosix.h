// Where an output name leads on POSIX, found as a shell redirect finds it, but with the rules of
// sticky, world-writable folders applied by Fillvar itself.
#pragma once

#include "os/Platform.h"
#include "os/posix/UniqueFd.h"

#include <string>
#include <sys/stat.h>

// The end of an output name: an open stream of the process, or a name in a folder.
struct OutputPlace {
    int stream = -1; // the descriptor the name stands for (/dev/stdout, /dev/fd/3, ...), borrowed; -1 if none
    UniqueFd folder; // the folder that holds the target, open for reference only
    struct stat folderStatus {};
    std::string name;    // the target's name in that folder; never a symbolic link
    bool exists = false; // the target exists; then `status` is its status
    struct stat status {};
    bool systemFolder = false; // the folder belongs to /dev, /proc, /sys or the like: nothing is made there
    bool throughLink = false;  // `name` is the system's link to an open file (/proc/PID/fd/N), which only
                               // following reaches
};

// Follows `name` link by link. Fails with the error a redirect would meet (ENOENT, ENOTDIR, ELOOP,
// EISDIR for a name that ends in "/", "." or "..", ...), and with EACCES for a link in a sticky,
// world-writable folder that belongs neither to the user nor to the folder's owner.
[[nodiscard]] Os::ErrorCode FindOutputPlace(const std::string& name, OutputPlace& place);

// True when a sticky, world-writable folder keeps the user from writing a file of this owner there.
bool IsProtectedInFolder(const struct stat& folder, uid_t owner);

// The folder part of a name as written, without the "/" after it; empty for a name without one.
std::string FolderPartOf(const std::string& name);
