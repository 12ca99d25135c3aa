// Writing every byte on POSIX: a write that stores fewer bytes, or that a signal interrupts, goes on.
#pragma once

#include "os/Platform.h"

#include <string_view>
#include <sys/types.h>

// Writes all of `data` at the descriptor's position, or at `offset` of the file when one is given (the
// position then stays where it was). Returns 0, or the error code of the failed write; EIO when a write
// stored nothing.
[[nodiscard]] Os::ErrorCode WriteAll(int descriptor, std::string_view data, off_t offset = -1);
