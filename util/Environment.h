// The process environment as Fillvar reads it: entries with their %NAME% references expanded.
#pragma once

#include "os/Services.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text with its %NAME% references replaced by the values of defined variables; nothing when the
// expansion cannot be made (a text or result over 16383 characters).
[[nodiscard]] std::optional<std::string>
ExpandEnvironmentReferences(const Os::EnvironmentService& environment, std::string_view text);

// Every NAME=VALUE entry in the environment's order, each passed through ExpandEnvironmentReferences;
// an entry that cannot be expanded stays as read.
std::vector<std::string> ReadEnvironmentBlock(const Os::EnvironmentService& environment);
