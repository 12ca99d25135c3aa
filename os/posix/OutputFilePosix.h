// An output file on POSIX while it is written: what CreateOutputFile chose and opened
// (OutputFilePosix.cpp), what WriteOutputFile feeds, and what CommitOutputFile puts in place
// (OutputCommitPosix.cpp). Destroying it discards what was not committed.
#pragma once

#include "os/Services.h"
#include "os/posix/InPlaceWriterPosix.h"
#include "os/posix/OutputWayPosix.h"
#include "os/posix/SpoolPosix.h"
#include "os/posix/TemporaryFilePosix.h"
#include "os/posix/UniqueFd.h"

struct PosixOutputFile final : Os::OutputFileState {
    ~PosixOutputFile() override { Discard(); }
    void Discard();

    OutputWay way = OutputWay::Direct;
    UniqueFd folder;         // the target's folder, open for reference; outlives what is made in it
    InPlaceTarget target;    // the target: its folder and name, and in place its descriptor
    UniqueFd direct;         // Direct: the target, open for writing
    TemporaryFile temporary; // Replace and NewByRename: the file renamed over the target
    Spool spool;             // in place or held: the output until it is complete
    // A stream of the process that gets the output, as it comes or held; -1 for none. Borrowed: the
    // process keeps it open.
    int stream = -1;
    std::string givenName; // the target's name as the caller gave it
    // Set aside until the commit (Replace and NewByRename): the folder by name, and who it is.
    std::string folderAside;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    Os::ErrorCode asideFailure = 0; // the close of the temporary file failed when it was set aside
    bool dataSynced = false;        // the temporary file is on the disk already, waiting for its rename
};

// Lets the complete output go of its temporary file and folder until TakeBackAside, where its folder
// can be found again by name; its data starts on its way to the disk (OutputFilePosix.cpp).
void SetAside(PosixOutputFile& file);

// Gives the output set aside its folder and temporary file back; the error when the folder by its
// name is no longer the one it was (OutputFilePosix.cpp).
[[nodiscard]] Os::ErrorCode TakeBackAside(PosixOutputFile& file);

// The state of a file that CreateOutputFile made here.
inline PosixOutputFile& StateOf(Os::OutputFile& output) {
    return static_cast<PosixOutputFile&>(*output.state);
}
