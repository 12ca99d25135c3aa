#include "os/posix/OutputWayPosix.h"

#include <cerrno>

OutputChoice ChooseOutputWay(const TargetFacts& target) {
    if (target.isStream)
        return {0, target.isSource || target.isStandardOutput ? OutputWay::HeldStream : OutputWay::Stream};
    if (!target.exists) {
        if (target.systemFolder)
            return {ENOENT, OutputWay::Direct}; // nothing is made in /dev or /proc
        if (!target.folderKeepsNames)
            return {0, OutputWay::NewByRename};
        return {target.folderAccess, OutputWay::NewInPlace};
    }
    if (target.protectedInFolder)
        return {EACCES, OutputWay::Direct};
    // A file reached through the link of a process has no name of its own to replace.
    if (!target.isRegular || (target.systemFolder && !target.throughLink))
        return {0, target.isSource ? OutputWay::HeldDirect : OutputWay::Direct};
    // A file without any write permission is read-only for everybody, root included, as a read-only
    // file is on Windows; so is one this user may not write.
    if (!target.hasWriteBits)
        return {EACCES, OutputWay::InPlace};
    if (target.targetAccess != 0)
        return {target.targetAccess, OutputWay::InPlace};
    if (target.oneLink && !target.throughLink && !target.folderKeepsNames)
        return {0, OutputWay::Replace};
    return {0, OutputWay::InPlace};
}
