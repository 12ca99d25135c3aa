// Console lines: whole lines, each ended by CR LF.
#pragma once

#include <string_view>

// One line on standard output.
void WriteLine(std::string_view text);
// One line on standard output unless QuietMode is set.
void WriteProgressLine(std::string_view text);
// One line on standard error.
void WriteErrorStreamLine(std::string_view text);
