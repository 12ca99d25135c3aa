// What the command line asks of the run. It is read in two passes: first the run flags and the engine's
// options, wherever they stand; then, in order, the definitions to load, the command and the file names.
#pragma once

#include "engine/EngineOptions.h"
#include "os/Services.h"

#include <string>
#include <vector>

class TTemplateEngine;

struct TConfiguration {
    TEngineOptions Engine;       // "-debug", "-test", "-nodate", "-strict", "-lf"
    bool Quiet = false;          // "-quiet": no progress lines
    bool CommandMode = false;    // "-C": run a command instead of generating a file
    bool FolderMode = false;     // the input is a folder, filled into an output folder
    std::string CommandTemplate; // the last "-C" argument without "-C"
    std::string InputFileName;   // first positional argument: a file or a folder
    std::string OutputFileName;  // second positional argument: a file, or a folder for a folder
};

// The first pass over the program's arguments: the run flags and the engine's options, each compared
// whole and exactly. FILLVAR never sets them.
TConfiguration ReadRunFlags(const std::vector<std::string>& arguments);

// What the arguments tell of the console before anything is loaded.
struct TConsoleUse {
    bool OutputIsStandardOutput = false; // the second file name is "-" or standard output's own file
    bool CommandMode = false;            // a "-C" argument: a command's exit code is what counts
};
TConsoleUse ReadConsoleUse(const Os::FileService& files, const std::vector<std::string>& arguments);

// The second pass and then FILLVAR: loads the "-E" and "-D" definitions into the engine in their order,
// then the "-O" override files, and gives `configuration` (the first pass's) completed with the command and
// the file names; raises on failure. The input file is looked for and FILLVAR read through `services`. The
// engine's console holds its lines until all definitions are in.
TConfiguration LoadConfiguration(TTemplateEngine& engine, const Os::Services& services,
                                 const std::vector<std::string>& arguments, TConfiguration configuration);
