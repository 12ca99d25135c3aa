// The room an in-place write needs on POSIX, made sure of before the first byte of the target changes.
#pragma once

#include "os/Platform.h"

#include <sys/stat.h>
#include <sys/types.h>

// Makes sure that writing `size` bytes from the start of the target cannot run out of room, or fails
// with the target as it was. `before` is its status now.
[[nodiscard]] Os::ErrorCode Reserve(int target, off_t size, const struct stat& before);
