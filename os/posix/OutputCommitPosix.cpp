// Putting an output file in place on POSIX, by the way it was opened for (OutputFilePosix.cpp).
#include "os/PlatformFiles.h"
#include "os/posix/OutputFilePosix.h"
#include "os/posix/SyncPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Os::ErrorCode;
using Os::OutputFailure;
using State = PosixOutputFile;

ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

// Rename refused where writing in place still works: a file mounted on its own (EBUSY, EXDEV), a
// read-only folder, a folder that keeps its names.
bool RefusesRename(ErrorCode code) {
    return code == EBUSY || code == EXDEV || code == EROFS || code == EPERM;
}

// Passes the held output on to its stream, or to the target opened only now; the template has been read.
OutputFailure PassOnHeld(State& file) {
    if (file.stream >= 0)
        return {file.spool.CopyTo(file.stream, Spool::At::Position), true};
    UniqueFd target(openat(file.folder.Get(), file.target.name.c_str(),
                           O_WRONLY | O_TRUNC | file.target.noFollow | O_CLOEXEC));
    if (!target.IsOpen())
        return {LastError(), false};
    const ErrorCode code = file.spool.CopyTo(target.Get(), Spool::At::Position);
    const int closed = close(target.Release());
    if (code != 0)
        return {code, true};
    return {closed == 0 ? 0 : LastError(), false};
}

// The complete temporary file goes in by rename once it is on the disk, and the folder follows.
// Where the rename is refused, the temporary file becomes the spool of an in-place write: into an
// existing target, or of a new file under its name.
OutputFailure CommitByRename(State& file) {
    const bool replaces = file.way == OutputWay::Replace;
    if (replaces)
        RestoreMode(file.temporary.Descriptor(), file.target.mode);
    if (const ErrorCode code = SyncFile(file.temporary.Descriptor(), true); code != 0)
        return {code, true};
    if (const ErrorCode code = file.temporary.Close(); code != 0)
        return {code, false};
    const ErrorCode refused = file.temporary.RenameTo(file.target.name);
    if (refused == 0) {
        const ErrorCode code = SyncFolder(file.folder.Get());
        return {code, false, code != 0};
    }
    if (!RefusesRename(refused))
        return {refused, false};
    UniqueFd written;
    if (const ErrorCode code = file.temporary.Unname(written); code != 0)
        return {code, true};
    file.spool.Adopt(std::move(written));
    file.target.isNew = !replaces;
    file.way = replaces ? OutputWay::InPlace : OutputWay::NewInPlace;
    return WriteInPlace(file.target, file.spool);
}

} // namespace

namespace Os {

OutputFailure CommitOutputFile(OutputFile& output) {
    State& file = StateOf(output);
    if (!file.folderAside.empty())
        if (const ErrorCode code = TakeBackAside(file); code != 0)
            return {code, false};
    switch (file.way) {
    case OutputWay::Stream:
        return {};
    case OutputWay::InPlace:
    case OutputWay::NewInPlace:
        return WriteInPlace(file.target, file.spool);
    case OutputWay::HeldStream:
    case OutputWay::HeldDirect:
        return PassOnHeld(file);
    case OutputWay::Direct:
        return {close(file.direct.Release()) == 0 ? 0 : LastError(), false};
    case OutputWay::Replace:
    case OutputWay::NewByRename:
        break;
    }
    return CommitByRename(file);
}

} // namespace Os
