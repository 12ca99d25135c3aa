// The file calls of the POSIX layer that only Linux has: unnamed files, locks owned by an open file,
// native reservations, file flags and the kernel's file-system kinds. The rest of os/posix keeps to
// POSIX; each call here says what a system without it gets.
#pragma once

#include "os/Platform.h"
#include "os/posix/UniqueFd.h"

#include <string>
#include <sys/types.h>

// An unnamed file in the folder `name` of `folder` (O_TMPFILE), open for reading and writing, which no
// end of the process can leave behind. Not open where the file system makes none.
UniqueFd OpenUnnamedFile(int folder, const char* name, mode_t mode);
// Gives the unnamed file `file` the name `name` in `folder`, all at once. False where it cannot (no
// /proc and no right to link by descriptor, the name is taken): errno says why.
bool LinkUnnamedFile(int file, int folder, const std::string& name);

// Starts writing the file's data to the disk and returns without waiting, so that a sync later finds
// it mostly written. Does nothing where the system cannot.
void StartWriteback(int file);

// Waits for a write lock on the whole file, held by this open file until it is closed. 0 also where
// the file system keeps no locks.
[[nodiscard]] Os::ErrorCode LockWholeFile(int file);

// Reserves [0, size) of the file with the file system's own reservation: 0, the error, or
// EOPNOTSUPP where it has none.
[[nodiscard]] Os::ErrorCode ReserveNatively(int file, off_t size);
// Gives the first `size` bytes of the file blocks of their own where they are shared with another file
// (a reflink copy): 0, or the error (EOPNOTSUPP where nothing is shared).
[[nodiscard]] Os::ErrorCode UnshareBlocks(int file, off_t size);
// True for a file system that writes every changed block anew (btrfs, ZFS, ...): a reservation does
// not cover the overwrite of blocks a file has already.
bool CopiesOnWrite(int file);

// The file's flags (as chattr sets them); 0 where the file system has none. False when they cannot be
// read.
bool ReadFileFlags(int file, int& flags);
bool WriteFileFlags(int file, int flags);
// True for flags under which a file can be neither rewritten nor replaced (immutable, append-only).
bool ForbidChanges(int flags);
// True for a folder marked append-only or immutable: a name made there can never be removed. False
// also where its flags cannot be read.
bool KeepsItsNames(int folder);

// True for a folder of one of the kernel's own file systems (/proc, /sys, cgroups, ...), where every
// file is an interface of the system.
bool IsKernelFolder(int folder);
// True for a folder of /proc, whose links stand for open files rather than for their text.
bool IsProcessFolder(int folder);
