// The template engine: the definition store and the expansion of texts, files and command lines.
#pragma once

#include "dates/DatePass.h"
#include "engine/DefinitionStore.h"
#include "util/Console.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TTemplateEngine {
public:
    // The date placeholders read `clock`: the system's local clock unless a test fixes one.
    explicit TTemplateEngine(DateClock clock = SystemDateClock()) : Clock(std::move(clock)) {}

    // Lists the definition under -debug/-test, then stores it; raises on a duplicate key.
    void AddDefinition(const std::string& key, std::string_view value);
    void AddDefinition(const TDefinitionKey& key, std::string_view value);
    std::size_t DefinitionCount() const { return Definitions.Count(); }

    // The console every line of the run goes to. It hides the secret values the engine meets: those of
    // secret definitions, and those of secret environment variables that a %NAME% reference uses.
    TConsole& Console() { return RunConsole; }
    // Takes the values of the secret variables that %NAME% references in `text` name.
    void AddSecretReferences(std::string_view text, const std::vector<std::string>& environment);

    // The text with its key placeholders (then its date placeholders) replaced. `usedSecret`, when
    // given, tells whether a secret value went into the result.
    std::string ExpandText(std::string_view text, bool* usedSecret = nullptr) const;
    // The same expansion as a person may see it: secret values shown as "********".
    std::string ExpandTextShown(std::string_view text) const;

    // Reads the input as lines, expands each and writes the output with CR LF line ends.
    void GenerateFile(const std::string& inputFileName, const std::string& outputFileName);

    // Adds every name=value line of a definition file under "<prefix>.".
    void LoadDefinitionFile(const std::string& prefix, const std::string& fileName);

    // Adds every environment variable as "<prefix>.<lower-case name>".
    void LoadEnvironment(const std::string& prefix);

    // Expands the command template, runs it as a child process and gives the child's exit code.
    std::uint32_t ExecuteCommand(const std::string& commandTemplate);

private:
    // How the key pass treats secret values.
    struct SecretHandling {
        bool mask = false;    // insert "********" for a non-empty secret value
        bool* used = nullptr; // set when a secret value was inserted
    };
    // Appends the expansion of `text` to `out`; `scratch` is a reusable work buffer.
    void ExpandInto(std::string_view text, std::string& out, std::string& scratch,
                    SecretHandling secrets) const;

    TDefinitionStore Definitions;
    TConsole RunConsole;
    DateClock Clock;
};
