// The driver: chooses how the run goes, loads the configuration and ends the process.
#pragma once

#include "os/Services.h"

#include <memory>

class TTemplateEngine;

// Both option passes, the definition-list variable and the summary line; raises on failure.
void LoadConfiguration(std::unique_ptr<TTemplateEngine>& engine, const Os::Services& services);

// The whole run, from the usage text or the configuration to the exit code, with the files, environment
// and console streams of `services`.
[[noreturn]] void RunFillvar(const Os::Services& services);

// The last resort for an exception no handler takes: a diagnostic on standard error, exit code 1.
[[noreturn]] void EndWithUncaughtException(const Os::ConsoleService& console, const char* className,
                                           const char* message);
