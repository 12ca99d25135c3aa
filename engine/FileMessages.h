// The messages for a file that cannot be opened or created: its absolute name and the system's text.
#pragma once

#include "os/Services.h"

#include <string>

// Raises EFOpenError for a file that cannot be opened or read.
[[noreturn]] void ThrowCannotOpen(const Os::FileService& files, const std::string& fileName,
                                  Os::ErrorCode code);

// A file message: `action` "<absolute name>". <system text>.
std::string FileMessage(const Os::FileService& files, const char* action, const std::string& fileName,
                        Os::ErrorCode code);
