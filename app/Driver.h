// The driver: chooses how the run goes, loads the configuration and ends the process.
#pragma once

#include <memory>

class TTemplateEngine;

// Both option passes, the definition-list variable and the summary line; raises on failure.
void LoadConfiguration(std::unique_ptr<TTemplateEngine>& engine);

// The whole run, from the usage text or the configuration to the exit code.
[[noreturn]] void RunFillvar();

// The last resort for an exception no handler takes: a diagnostic on standard error, exit code 1.
[[noreturn]] void EndWithUncaughtException(const char* className, const char* message);
