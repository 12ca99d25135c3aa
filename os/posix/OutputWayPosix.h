// How an output file is written on POSIX, decided from what is known of its target before anything is
// written. A pure function, so that every case can be read from a table.
#pragma once

#include "os/Platform.h"

// What is known of the target once its name has been followed (OutputPlacePosix.h).
struct TargetFacts {
    bool isStream = false;  // an open stream of the process (/dev/stdout, /dev/fd/3, standard output's file)
    bool exists = false;    // the target exists
    bool isRegular = false; // ... and is a regular file
    bool systemFolder = false;     // it is (or would be) in /dev, /proc, /sys or the like
    bool throughLink = false;      // it is reached through the system's link to an open file (/proc/PID/fd/N)
    bool isSource = false;         // it is the template's own file, still open for reading
    bool isStandardOutput = false; // ... a stream that is standard output, which a failed run leaves empty
    bool protectedInFolder = false; // a sticky, world-writable folder keeps this user from it
    bool hasWriteBits = false;      // its mode gives someone the right to write it
    Os::ErrorCode targetAccess = 0; // why this user may not write it (0: may)
    bool oneLink = true;            // it has no other name
    bool folderKeepsNames = false;  // its folder is append-only or immutable: a name made there stays
    Os::ErrorCode folderAccess = 0; // why this user may not make a file in its folder (0: may)
};

enum class OutputWay {
    Stream,      // written where the stream stands, as it comes
    HeldStream,  // written to the stream once the template is read
    Direct,      // a device, pipe or file of the system: opened and written as it comes
    HeldDirect,  // the same, opened and written once the template is read
    Replace,     // a temporary file beside the target, renamed over it; in place where the folder
                 // takes no such file or the rename is refused
    InPlace,     // spooled, then written into the target itself
    NewByRename, // a new file: a temporary file beside it, renamed to its name
    NewInPlace,  // a new file in a folder that keeps its names: made only once the output is complete
};

// The way, or the error code of a target that may not be written (`refusal` not 0).
struct OutputChoice {
    Os::ErrorCode refusal = 0;
    OutputWay way = OutputWay::Direct;
};

OutputChoice ChooseOutputWay(const TargetFacts& target);
