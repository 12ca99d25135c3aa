// The driver: chooses how the run goes, makes the engine for it and ends the process.
#pragma once

#include "os/Services.h"

struct TDateLocaleSettings;

// The whole run, from the usage text or the configuration to the exit code, with the files, environment
// and console streams of `services`. Dates are written with `dateSettings`, read once at start-up.
[[noreturn]] void RunFillvar(const Os::Services& services, const TDateLocaleSettings& dateSettings);

// The last resort for an exception no handler takes: a diagnostic on standard error, exit code 1.
[[noreturn]] void EndWithUncaughtException(const Os::ConsoleService& console, const char* className,
                                           const char* message);
