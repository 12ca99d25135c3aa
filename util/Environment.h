// The process environment as Fillvar reads it: entries with their %NAME% references expanded.
#pragma once

#include "os/Services.h"

#include <string>
#include <vector>

// Replaces %NAME% references by the values of defined variables. Returns false, leaving the text as it
// was, when the expansion cannot be made (a text or result over 16383 characters).
bool ExpandEnvironmentReferences(const Os::EnvironmentService& environment, std::string& text);

// Every NAME=VALUE entry in the environment's order, each passed through ExpandEnvironmentReferences.
std::vector<std::string> ReadEnvironmentBlock(const Os::EnvironmentService& environment);
