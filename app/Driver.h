// The driver: chooses how the run goes, makes the engine for it and ends the process.
#pragma once

#include "os/Process.h"
#include "os/Services.h"

#include <cstdint>
#include <string>
#include <vector>

struct TDateLocaleSettings;

// The whole run of the process's arguments, from the usage text or the configuration to `end`, how the
// process is to end, with the system of `services`. Dates are written with `dateSettings`, read once
// at start-up. The engine and the console are destroyed as this returns, before Os::ExitProcess, which
// runs no destructors.
void RunFillvar(const Os::ProcessStart& start, const Os::Services& services,
                const TDateLocaleSettings& dateSettings, Os::ProcessEnd& end);

// The run of the arguments after the usage check: sets `end` to its exit code, and to the ending signal
// of the child of -C, which stays set when an exception leaves the run after the child ended.
void RunToEnd(const std::vector<std::string>& arguments, const Os::Services& services,
              const TDateLocaleSettings& dateSettings, Os::ProcessEnd& end);

// The last resort for an exception no handler takes: a diagnostic on standard error, exit code 1 (or
// the ending signal of `end`, when the child of -C gave one).
[[noreturn]] void EndWithUncaughtException(const Os::ConsoleService& console, const char* className,
                                           const char* message, Os::ProcessEnd end);
