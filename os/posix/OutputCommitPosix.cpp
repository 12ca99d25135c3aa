// Putting an output file in place on POSIX, by the way it was opened for (OutputFilePosix.cpp).
#include "os/PlatformFiles.h"
#include "os/posix/OutputFilePosix.h"
#include "os/posix/SyncPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Os::ErrorCode;
using Os::OutputFailure;
using State = PosixOutputFile;

[[nodiscard]] ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

// Rename refused where writing in place still works: a file mounted on its own (EBUSY, EXDEV), a
// read-only folder, a folder that keeps its names.
bool RefusesRename(ErrorCode code) {
    return code == EBUSY || code == EXDEV || code == EROFS || code == EPERM;
}

// Passes the held output on to its stream, or to the target opened only now; the template has been read.
[[nodiscard]] OutputFailure PassOnHeld(State& file) {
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

// The folders that outputs committed together were renamed into, each once (by identity), with the
// last output put there, synced after the last rename.
class FoldersToSync {
public:
    void Add(UniqueFd folder, std::size_t output) {
        struct stat status {};
        if (fstat(folder.Get(), &status) != 0) {
            Failure = Failure != 0 ? Failure : LastError();
            FailedOutput = output;
            return;
        }
        Folder& known = Folders[{status.st_dev, status.st_ino}];
        if (!known.descriptor.IsOpen())
            known.descriptor = std::move(folder);
        known.lastOutput = output;
    }
    // Syncs each; gives the first failure, and in `output` the last output of that folder.
    ErrorCode SyncAll(std::size_t& output) {
        output = FailedOutput;
        ErrorCode failure = Failure;
        for (auto& [identity, folder] : Folders)
            if (const ErrorCode code = SyncFolder(folder.descriptor.Get()); code != 0 && failure == 0) {
                failure = code;
                output = folder.lastOutput;
            }
        return failure;
    }

private:
    struct Folder {
        UniqueFd descriptor;
        std::size_t lastOutput = 0;
    };
    std::map<std::pair<dev_t, ino_t>, Folder> Folders;
    ErrorCode Failure = 0;
    std::size_t FailedOutput = 0;
};

// The temporary file of a replaced file takes the target's mode, then goes to the disk.
[[nodiscard]] OutputFailure SyncTemporary(State& file) {
    if (file.way == OutputWay::Replace)
        RestoreMode(file.temporary.Descriptor(), file.target.mode);
    if (const ErrorCode code = SyncFile(file.temporary.Descriptor(), true); code != 0)
        return {code, true};
    file.dataSynced = true;
    return {};
}

// The complete temporary file goes in by rename once it is on the disk, and the folder follows, or,
// given `later`, is synced there once for every output renamed into it. Where the rename is refused,
// the temporary file becomes the spool of an in-place write: into an existing target, or of a new file
// under its name.
[[nodiscard]] OutputFailure CommitByRename(State& file, FoldersToSync* later, std::size_t output) {
    const bool replaces = file.way == OutputWay::Replace;
    if (!file.dataSynced)
        if (const OutputFailure failure = SyncTemporary(file); failure.code != 0)
            return failure;
    if (const ErrorCode code = file.temporary.Close(); code != 0)
        return {code, false};
    const ErrorCode refused = file.temporary.RenameTo(file.target.name);
    if (refused == 0 && later != nullptr) {
        later->Add(std::move(file.folder), output);
        return {};
    }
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

// Puts the output in place by the way it was opened for; see CommitByRename for `later`.
[[nodiscard]] OutputFailure Commit(State& file, FoldersToSync* later, std::size_t output) {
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
    return CommitByRename(file, later, output);
}

// Before any output of a batch is put in place, the temporary file of each goes to the disk: most of
// its data is written already (SetAside), so the syncs cost little more than one. Each is set aside
// again, holding no descriptor until its rename.
[[nodiscard]] OutputFailure SyncBeforeCommit(State& file) {
    if (file.way != OutputWay::Replace && file.way != OutputWay::NewByRename)
        return {};
    const bool aside = !file.folderAside.empty();
    if (aside)
        if (const ErrorCode code = TakeBackAside(file); code != 0)
            return {code, false};
    if (const OutputFailure failure = SyncTemporary(file); failure.code != 0)
        return failure;
    if (aside)
        SetAside(file);
    return {};
}

} // namespace

namespace Os {

OutputFailure CommitOutputFile(OutputFile& output) {
    return Commit(StateOf(output), nullptr, 0);
}

OutputFailure CommitOutputFiles(const std::vector<OutputFile*>& files, std::size_t& placed,
                                std::size_t& failedAt) {
    placed = 0;
    for (failedAt = 0; failedAt < files.size(); ++failedAt)
        if (const OutputFailure failure = SyncBeforeCommit(StateOf(*files[failedAt])); failure.code != 0)
            return failure;
    FoldersToSync folders;
    OutputFailure failure;
    for (; placed < files.size() && failure.code == 0; ++placed) {
        State& file = StateOf(*files[placed]);
        failure = Commit(file, &folders, placed);
        if (failure.code != 0) {
            failedAt = placed;
            if (!failure.placed)
                break;
        }
        file.Discard(); // what it held open goes before the next is put in place
    }
    // The folders of the files in place reach the disk, also when a later one failed.
    std::size_t folderOf = 0;
    if (const ErrorCode code = folders.SyncAll(folderOf); code != 0 && failure.code == 0) {
        failure = {code, false, true};
        failedAt = folderOf;
    }
    return failure;
}

} // namespace Os
