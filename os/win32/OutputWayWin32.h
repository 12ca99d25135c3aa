// How an output file is written on Windows, decided from what is known of its target before anything
// is written. A pure function, so that every case can be read from a table.
#pragma once

#include "os/Platform.h"

// What is known of the target at its name.
struct TargetFacts {
    Os::ErrorCode error = 0; // why it could not be inspected; ERROR_FILE_NOT_FOUND: nothing there yet
    bool isDisk = true;      // a disk file, not a device such as CON or NUL
    bool isFolder = false;
    bool isReadOnly = false;
    unsigned long links = 1; // its names
    bool isSource = false;   // it is the template's own file, still open
};

enum class OutputWay {
    New,          // a temporary file beside it, moved to its name
    Direct,       // a device: opened and written as it comes
    Replace,      // a temporary file beside it, which replaces it; in place where the folder takes no
                  // new file
    InPlace,      // spooled, then written into the file itself
    InPlaceLater, // the same, the file opened only at the commit, since the template holds it open
};

// The way, or the error code of a target that may not be written (`refusal` not 0).
struct OutputChoice {
    Os::ErrorCode refusal = 0;
    OutputWay way = OutputWay::Direct;
};

OutputChoice ChooseOutputWay(const TargetFacts& target);
