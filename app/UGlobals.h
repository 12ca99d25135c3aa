// What the whole run shares: the exit codes, the usage text, the error writer and the definition-spec
// parser. What the command line asks for travels as a value (app/Configuration.h).
#pragma once

#include "util/Console.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::uint32_t ExitConfigurationError = 65535;
constexpr std::uint32_t ExitGenerationError = 65534;

extern const char* const Banner;
extern const std::array<const char*, 60> UsageLines;
// What the usage text cannot list, since scripts compare it whole: shown after it by "--help".
extern const std::array<const char*, 19> HelpLines;
// "--version": the name and the version, as the banner gives them.
extern const char* const VersionLine;

// Writes an empty line, the banner, an empty line and the usage text to `streams`.
void ShowUsage(const Os::ConsoleService& streams);
// Writes the usage text as ShowUsage does, then HelpLines.
void ShowHelp(const Os::ConsoleService& streams);
// Writes VersionLine.
void ShowVersion(const Os::ConsoleService& streams);

// Writes the lines held back, then the line to standard error and to standard output.
void ReportError(std::string_view text, TConsole& console);

struct DefinitionSpec {
    std::string Prefix;
    std::string FileName;
};
// Splits "-D<prefix>=<file name>"; raises EAssertionFailed when the form is wrong.
DefinitionSpec ParseDefinitionSpec(std::string_view spec);
// Splits "-O<prefix>=<file name>" as ParseDefinitionSpec splits a "-D"; raises when there is no "=".
DefinitionSpec ParseOverrideSpec(std::string_view spec);
