// The messages for a file that cannot be opened or created: its absolute name and the system's text.
#pragma once

#include "os/Services.h"
#include "util/SecretMask.h"

#include <string>

// Raises EFOpenError for a file that cannot be opened or read.
[[noreturn]] void ThrowCannotOpen(const Os::FileService& files, const TSecretMask& secrets,
                                  const std::string& fileName, Os::ErrorCode code);

// A file message: `action` "<absolute name>". <system text>. The secrets of the name are hidden before
// it is made absolute, which folds "//" and may turn "/" into "\\": the console could no longer tell
// them in the name it shows.
std::string FileMessage(const Os::FileService& files, const TSecretMask& secrets, const char* action,
                        const std::string& fileName, Os::ErrorCode code);
