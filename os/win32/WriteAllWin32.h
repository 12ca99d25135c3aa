// Writing every byte on Windows: WriteFile takes at most a DWORD's worth in one call and may store fewer.
#pragma once

#include "os/Platform.h"

#include <string_view>
#include <windows.h>

// Writes all of `data` to the handle. Returns 0, or the error code of the failed write; ERROR_WRITE_FAULT
// when a write stored nothing or failed without a code.
[[nodiscard]] Os::ErrorCode WriteAll(HANDLE handle, std::string_view data);
