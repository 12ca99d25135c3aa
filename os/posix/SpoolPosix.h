// Where an output waits on POSIX until it is complete: an unnamed file on the target's own file system
// (where the target needs the room anyway), else an unnamed file in TMPDIR, else memory. Unnamed, so no
// end of the process can leave it behind. A place that runs out of room hands on to the next.
#pragma once

#include "os/Platform.h"
#include "os/posix/UniqueFd.h"

#include <string>
#include <string_view>
#include <sys/types.h>

class Spool {
public:
    enum class Place { Folder, TemporaryFolder, Memory }; // in the order of choice

    // Opens the spool at the first place from `from` on that takes one; `folder` is the target's. A
    // spool for a new file may become that file (LinkUnnamedFile): it is made as a redirect makes one.
    // A spool opened in memory with a `memoryBound` moves to TMPDIR once it would hold more.
    void Open(Place from, int folder, bool forNewFile, std::size_t memoryBound = 0);
    // The complete file `file`, on the target's file system, becomes the spool.
    void Adopt(UniqueFd file);
    // True for an unnamed file on the target's file system, which can be given the target's name.
    bool CanBeLinked() const { return Location == Place::Folder && !Adopted; }
    // Appends bytes; where the place has no room, they and what it held go on to the next place.
    [[nodiscard]] Os::ErrorCode Write(std::string_view data);
    // The place has no room for more (a full disk, a quota, a file-size limit): its first `kept` bytes
    // go on to the next place that takes a spool.
    [[nodiscard]] Os::ErrorCode MoveOn(off_t kept);
    // The number of bytes held; -1 when it cannot be told (errno says why).
    off_t Size() const;
    // Writes the bytes held to `to`: from its start (at offsets, the position unchanged), or at its
    // position.
    enum class At { Start, Position };
    [[nodiscard]] Os::ErrorCode CopyTo(int to, At at) const;
    Place Where() const { return Location; }
    int Descriptor() const { return File.Get(); }
    void Clear();

private:
    Place Location = Place::Memory;
    UniqueFd File;               // the unnamed file, unless the spool is in memory
    std::string Held;            // the bytes, when it is
    bool Adopted = false;        // the file had a name once, and so can never have one again
    std::size_t MemoryBound = 0; // the most it holds in memory before it moves to TMPDIR; 0: no bound
};

// Failures that mean a file has no room for more bytes: a full disk, a quota, a file-size limit.
bool OutOfRoom(Os::ErrorCode code);
