// Override files: "name = value" lines that replace the values of keys already loaded, or add keys.
#include "engine/DefinitionFile.h"
#include "engine/LineSplitting.h"
#include "engine/UTTemplateEngine.h"
#include "util/Exceptions.h"
#include "util/SecretKeys.h"
#include "util/SecretShapes.h"

#include <unordered_set>

void TTemplateEngine::LoadOverrideFile(const std::string& prefix, const std::string& fileName) {
    if (!System.files.IsExistingFile(fileName))
        throw Exception("File " + fileName + " does not exist!");
    if (!Overrides.BaseCount)
        Overrides.BaseCount = Definitions.Count();
    const std::size_t baseCount = *Overrides.BaseCount;
    Overrides.Prefixes.push_back(prefix);
    std::unordered_set<std::size_t> defined; // the entries this file gave a value
    std::size_t lineNumber = 0;
    TPrivateKeyBlockLines keyBlock; // a private key pasted on lines of its own, as in a definition file
    TDefinitionFileText(System.files, RunConsole.Secrets(), fileName).ForEachLine([&](std::string_view line) {
        ++lineNumber;
        const bool inKeyBlock = keyBlock.Inside(line);
        if (inKeyBlock)
            HideKeyBlockLine(line);
        ParseDefinitionLine(line, [&](std::string_view name, std::string_view value) {
            std::string key = prefix;
            key.append(".").append(name);
            const bool secret = inKeyBlock || IsSecretDefinition(key, value);
            const std::ptrdiff_t found = Definitions.Find(key);
            // What an earlier override file added replaces nothing of the loads either. The prefixes of
            // the override files are not loaded yet, so only those of -D, -E and FILLVAR count.
            if (Options.Strict && (found < 0 || static_cast<std::size_t>(found) >= baseCount) &&
                LoadedPrefixes.BeginsKey(key))
                Overrides.Findings.Note(key, name.size(), fileName, lineNumber, Definitions, baseCount);
            if (found < 0) {
                AddDefinition(Definitions.PrepareKey(key), value, secret);
                defined.insert(Definitions.Count() - 1);
                return;
            }
            const auto index = static_cast<std::size_t>(found);
            if (!defined.insert(index).second)
                throw Exception("Duplicate Key found: \"" + key + "\"");
            ReplaceDefinition(index, key, value, secret);
        });
    });
}

void TTemplateEngine::FinishOverrides() {
    for (const std::string& prefix : Overrides.Prefixes)
        LoadedPrefixes.Add(prefix);
    Overrides.Prefixes.clear();
    Overrides.Findings.ReportIfAny(RunConsole);
}
