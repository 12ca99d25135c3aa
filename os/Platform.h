// What the platform computes for Fillvar without reaching anything a user sees and without holding
// anything of a run: the system's error texts, key folding, two facts of the platform and a memory hint. They
// are plain functions rather than services because a test has nothing to stand in for: the answer is the same
// for the same input all run long, and the key lookup, which folds every key, stays a direct call. The build
// picks one platform's implementation (the files of os/posix or os/win32); nothing here names a platform
// type. The os/ folder is the bottom layer: it includes nothing from the folders above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Os {

// Error code of the last failed call, as the platform numbers it (errno or GetLastError).
using ErrorCode = std::uint32_t;

// The system's message for an error code, in the two forms Fillvar shows it in (both "" when the system
// has no message for the code):
// - ErrorText: as file messages quote it, trimmed (TrimmedErrorText), and a failed console write as it
//   is; on Windows read into 256 characters, so a longer message gives "";
// - ErrorTextLine: as a failed child start shows it on a line of its own: whole (up to 511 characters
//   on Windows) and ending in a line break, which POSIX adds as the CR LF Windows's messages carry.
std::string ErrorText(ErrorCode code);
std::string ErrorTextLine(ErrorCode code);

// A form of the key that is equal for two keys exactly when they are the same key: equal without
// regard to letter case, by the user's locale (taken once, by PrepareProcess).
std::string FoldedKey(std::string_view key);

// True where the environment may hold names that differ only in letter case (POSIX: http_proxy and
// HTTP_PROXY side by side); false where the system keeps such names one variable (Windows).
bool EnvironmentNamesDifferInCase();

// True for the error of a write to a pipe whose reader has gone (EPIPE, ERROR_NO_DATA, ...).
bool IsClosedPipe(ErrorCode code);

// Asks the system to provide the memory of [begin, begin + size), about to be written, at once: many
// pages then cost one call instead of a fault each. Only a hint; nothing depends on it.
void PrefaultMemory(void* begin, std::size_t size);

} // namespace Os
