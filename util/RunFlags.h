// The process-wide run flags: false at start, set only while the configuration is loaded.
#pragma once

inline bool DebugMode = false;   // "-debug": list definitions, show the command lines
inline bool QuietMode = false;   // "-quiet": no progress lines
inline bool TestMode = false;    // "-test": list definitions, then stop before any work
inline bool NoDateMode = false;  // "-nodate": leave date placeholders alone
inline bool CommandMode = false; // "-C": run a command instead of generating a file
