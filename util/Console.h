// Console lines: whole lines, each ended by CR LF, with every secret value the run knows hidden.
#pragma once

#include "util/SecretMask.h"

#include <string_view>

// One line on standard output.
void WriteLine(std::string_view text, const TSecretMask& secrets);
// One line on standard output unless QuietMode is set.
void WriteProgressLine(std::string_view text, const TSecretMask& secrets);
// One line on standard error.
void WriteErrorStreamLine(std::string_view text, const TSecretMask& secrets);
