// The options of our own that change what the engine produces; read from the command line by the
// driver and handed to the engine as a value.
#pragma once

struct TEngineOptions {
    bool Strict = false;     // "-strict": an unfilled placeholder of a loaded prefix fails the run
    bool LfLineEnds = false; // "-lf": output file lines end with LF alone instead of CR LF
};
