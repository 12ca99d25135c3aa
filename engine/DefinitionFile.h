// The definition-file format: "name = value" lines, "#" comments in the first column, no other syntax.
#pragma once

#include "util/TextRoutines.h"

#include <string>
#include <string_view>

// The longest value a definition takes, from a file line or from the environment; longer text is cut
// (in a file line, before trimming).
inline constexpr std::size_t MaxDefinitionValueLength = 65535;

// Calls `onDefinition(name, value)` when the line is a definition; both are views into the line.
template <class DefinitionHandler>
void ParseDefinitionLine(std::string_view line, DefinitionHandler onDefinition) {
    if (!line.empty() && line.front() == '#')
        return; // only the very first character makes a comment
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return; // blank lines and lines without "=" add nothing
    onDefinition(TrimBlanks(line.substr(0, equals)),
                 TrimBlanks(line.substr(equals + 1, MaxDefinitionValueLength)));
}
