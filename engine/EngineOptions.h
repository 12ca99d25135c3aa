// The options of our own that change what the engine does; read from the command line by the driver
// and handed to the engine as a value.
#pragma once

#include <cstddef>

struct TEngineOptions {
    bool Debug = false;      // "-debug": list definitions, show the command lines
    bool Test = false;       // "-test": list definitions
    bool NoDate = false;     // "-nodate": leave date placeholders alone
    bool Strict = false;     // "-strict": an unfilled placeholder of a loaded prefix fails the run
    bool LfLineEnds = false; // "-lf": output file lines end with LF alone instead of CR LF
    // Not an option: output goes out in pieces of this size or a line more, large enough that writing
    // costs little, small enough to stay in the processor's cache. Tests make it small, to flush often.
    std::size_t OutputPieceSize = std::size_t{1} << 17;
};
