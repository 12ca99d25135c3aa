// Writing an output into its target itself on POSIX, where a rename would change what the file is:
// only once the whole output is in its spool, under a lock, with every deadly signal held back, and
// after every failure that can be foreseen (file-size limit, lock, room, copy on write) was met while the
// target was still as it was.
#pragma once

#include "os/Services.h"
#include "os/posix/SpoolPosix.h"
#include "os/posix/UniqueFd.h"

#include <string>
#include <sys/types.h>

struct InPlaceTarget {
    int folder = -1;    // the folder that holds it
    std::string name;   // its name there
    int noFollow = 0;   // O_NOFOLLOW, or 0 for the system's link to an open file
    UniqueFd file;      // the target, open for writing (opened at the commit when not yet)
    mode_t mode = 0;    // the permission bits it keeps
    bool isNew = false; // it is made only now, from the spool where it can be
};

// Opens the existing target: for reading too where the user may, since the system's emulated
// reservation reads the file on file systems without a reservation of their own.
[[nodiscard]] Os::ErrorCode OpenTarget(InPlaceTarget& target);

// Puts the content of `spool` into the target.
[[nodiscard]] Os::OutputFailure WriteInPlace(InPlaceTarget& target, Spool& spool);
