// The start and the end of the Fillvar process, as main alone calls them: what the system hands the
// process when it starts, and how it ends.
#pragma once

#include "os/Services.h"

#include <string>
#include <vector>

namespace Os {

// What the system hands Fillvar at its start.
struct ProcessStart {
    // Argument 0 (the program: the module's full path on Windows, argv[0] on POSIX), then every
    // argument after it, split from the raw command line by Fillvar's own rules on Windows.
    std::vector<std::string> arguments;
    // True where "/?" is how a user asks a program for help (Windows); elsewhere it is a file name.
    bool helpBySlashQuestion = false;
};

// Readies this process for the run, first thing in main: the user's locale, the console streams and
// the signals, as the platform needs them. Gives the arguments; it starts no process.
ProcessStart PrepareProcess(int argc, char** argv);

// Ends the process: by `end.endingSignal` when it is not 0, else with `end.exitCode` (the platform may
// cut it to fewer bits). Nothing of the C streams is lost; static destructors do not run.
[[noreturn]] void ExitProcess(const ProcessEnd& end);

// Ends the process as command-line tools end when the reader of their output stops: on POSIX by
// SIGPIPE; on Windows, which has no such signal, with ExitGenerationError's code and no word.
[[noreturn]] void ExitForClosedPipe();

} // namespace Os
