// Loading the process environment as definitions: NAME=VALUE becomes "<prefix>.name".
#include "engine/UTTemplateEngine.h"
#include "os/Platform.h"
#include "util/Environment.h"
#include "util/SecretKeys.h"
#include "util/TextRoutines.h"

#include <algorithm>
#include <unordered_map>

namespace {

// One variable of the environment, split.
struct Variable {
    std::string_view name;
    std::string_view value;
    TDefinitionKey key;
};

// "A", "A and B", "A, B and C", the names in byte order: a message that scripts compare does not change
// with the order of the environment.
std::string NamesInWords(const std::vector<const Variable*>& variables) {
    std::vector<std::string_view> names;
    names.reserve(variables.size());
    for (const Variable* variable : variables)
        names.push_back(variable->name);
    std::sort(names.begin(), names.end());
    std::string words;
    for (std::size_t at = 0; at < names.size(); ++at) {
        if (at > 0)
            words += at + 1 == names.size() ? " and " : ", ";
        words += names[at];
    }
    return words;
}

} // namespace

void TTemplateEngine::LoadEnvironment(const std::string& prefix) {
    LoadedPrefixes.Add(prefix, TLoadedPrefixes::TSource::Environment);
    const std::vector<std::string> entries = ReadEnvironmentBlock(System.environment);
    std::vector<Variable> variables;
    variables.reserve(entries.size());
    for (const std::string& entry : entries) {
        if (entry.empty() || entry.front() == '=')
            continue; // the system's hidden entries
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string_view name = std::string_view(entry).substr(0, equals);
        variables.push_back(Variable{name, std::string_view(entry).substr(equals + 1),
                                     Definitions.PrepareKey(prefix + "." + AsciiLowered(name))});
    }
    // Where names may differ in case alone (http_proxy, HTTP_PROXY), the variables of one key make one
    // definition, the first, when their values agree; when they differ, the key is ambiguous, which
    // fails only a placeholder that uses it. Elsewhere a second such name is a duplicate key.
    std::unordered_map<std::string_view, std::vector<const Variable*>> sameKey;
    if (Os::EnvironmentNamesDifferInCase()) {
        for (const Variable& variable : variables)
            sameKey[variable.key.folded].push_back(&variable);
    }
    const auto add = [&](const Variable& variable) {
        // PWD and OLDPWD are folders, whatever the prefix makes of their key.
        AddDefinition(variable.key, variable.value,
                      !IsFolderVariable(variable.name) &&
                          IsSecretDefinition(variable.key.text, variable.value));
    };
    for (const Variable& variable : variables) {
        const auto group = sameKey.find(variable.key.folded);
        if (group == sameKey.end()) {
            add(variable);
            continue;
        }
        const std::vector<const Variable*>& same = group->second;
        if (same.front() != &variable)
            continue; // given with the first of them
        if (std::all_of(same.begin(), same.end(),
                        [&](const Variable* other) { return other->value == variable.value; }))
            add(variable);
        else
            AddAmbiguousDefinition(variable.key, NamesInWords(same));
    }
}
