// Making written files and names durable on POSIX, so that a crash of the machine leaves a file old or
// new, never a new name without its data.
#pragma once

#include "os/Platform.h"

// Writes the file's data to the disk, with what reading it back needs (its size), or with all of its
// metadata (owner, mode, ...) when `allMetadata`. 0, or the error; 0 also where the file system
// cannot sync.
[[nodiscard]] Os::ErrorCode SyncFile(int file, bool allMetadata);

// Writes the names of `folder` (a descriptor of any kind, O_PATH too) to the disk. 0, or the error; 0
// also where the file system cannot sync a folder or the folder cannot be opened for it.
[[nodiscard]] Os::ErrorCode SyncFolder(int folder);
