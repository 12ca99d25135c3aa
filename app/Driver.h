// The driver: chooses how the run goes, makes the engine for it and ends the process.
#pragma once

#include "os/Services.h"

#include <cstdint>
#include <string>
#include <vector>

struct TDateLocaleSettings;

// The whole run, from the usage text or the configuration to the exit code, with the files, environment,
// console streams and child processes of `services`. Dates are written with `dateSettings`, read once at
// start-up.
[[noreturn]] void RunFillvar(const Os::Services& services, const TDateLocaleSettings& dateSettings);

// The run of the arguments after the usage check, with the files, environment, console streams and
// child processes of `services`: its exit code. The engine and the console are destroyed as this
// returns, before Os::ExitProcess, which runs no destructors.
std::uint32_t RunToExitCode(const std::vector<std::string>& arguments, const Os::Services& services,
                            const TDateLocaleSettings& dateSettings);

// The last resort for an exception no handler takes: a diagnostic on standard error, exit code 1.
[[noreturn]] void EndWithUncaughtException(const Os::ConsoleService& console, const char* className,
                                           const char* message);
