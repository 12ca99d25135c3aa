// Splitting one command-line text into arguments by Fillvar's rules for blanks, double quotes and
// backslashes: the Win32 layer reads its own command line so, the POSIX layer splits a -C line so.
// Pure functions over the text, built on every platform, so tests and fuzzing run them anywhere.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Tells whether a byte is the lead byte of a double-byte character; null means one byte per character.
using LeadBytePredicate = bool (*)(unsigned char);

// Reads one argument from `cursor` (a position in a NUL-terminated text) and leaves the cursor behind it.
// Writes exactly the argument's bytes to `destination` when given, and its length to `length` when given.
// Returns false when only separators were left (or the cursor is null).
bool NextArgument(const char*& cursor, char* destination, std::size_t* length,
                  LeadBytePredicate isLeadByte = nullptr);

// The number of arguments after argument 0 in a command-line text.
int ArgumentCount(const char* commandLine, LeadBytePredicate isLeadByte = nullptr);

// Argument `index` (1 or more) of a command-line text; "" past the end or for an index below 1.
std::string ArgumentText(const char* commandLine, int index, LeadBytePredicate isLeadByte = nullptr);

// Every argument of a command-line text, argument 0 included.
std::vector<std::string> SplitCommandLine(const char* commandLine, LeadBytePredicate isLeadByte = nullptr);
