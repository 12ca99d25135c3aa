// Loading the process environment as definitions: NAME=VALUE becomes "<prefix>.name".
#include "engine/DefinitionFile.h"
#include "engine/UTTemplateEngine.h"
#include "util/Environment.h"
#include "util/TextRoutines.h"

namespace {
std::string AsciiLowered(std::string text) {
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}
} // namespace

void TTemplateEngine::LoadEnvironment(const std::string& prefix) {
    LoadedPrefixes.Add(prefix);
    // A secret that a %NAME% reference puts into another variable is known before that variable is
    // listed, even where loading stops before the secret's own variable.
    const std::vector<std::string> unexpanded = System.environment.EnvironmentEntries();
    for (const std::string& entry : unexpanded)
        AddSecretReferences(entry, unexpanded);
    for (const std::string& entry : ReadEnvironmentBlock(System.environment)) {
        if (entry.empty() || entry.front() == '=')
            continue; // the system's hidden entries
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos)
            continue;
        AddDefinition(prefix + "." + AsciiLowered(entry.substr(0, equals)),
                      entry.substr(equals + 1, MaxDefinitionValueLength));
    }
}
