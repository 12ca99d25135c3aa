// Loading the process environment as definitions: NAME=VALUE becomes "<prefix>.name".
#include "engine/DefinitionFile.h"
#include "engine/UTTemplateEngine.h"
#include "util/Environment.h"
#include "util/SecretKeys.h"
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
    for (const std::string& entry : ReadEnvironmentBlock(System.environment)) {
        if (entry.empty() || entry.front() == '=')
            continue; // the system's hidden entries
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos)
            continue;
        // PWD and OLDPWD are folders, whatever the prefix makes of their key.
        const std::string name = entry.substr(0, equals);
        const TDefinitionKey key = Definitions.PrepareKey(prefix + "." + AsciiLowered(name));
        const std::string_view value = std::string_view(entry).substr(equals + 1, MaxDefinitionValueLength);
        AddDefinition(key, value, !IsFolderVariable(name) && IsSecretDefinition(key.text, value));
    }
}
