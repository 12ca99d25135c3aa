// What a console stop (Ctrl+C, Ctrl+Break, closing the window) removes besides the temporary files
// (OutputFileWin32.cpp). Only this platform's own files include it.
#pragma once

#include "os/Platform.h"

#include <string>

namespace Os {

// Makes the folder, as CreateDirectoryA does, and remembers it: a console stop while temporary files
// are pending removes it after them, if it is empty by then. Returns 0 or the error code.
[[nodiscard]] ErrorCode MakeFolderRemovedOnStop(const std::string& name);

} // namespace Os
