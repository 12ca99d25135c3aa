// Loading definition files: "name = value" lines filed under a prefix.
#include "engine/DefinitionFile.h"

#include "engine/UTTemplateEngine.h"
#include "os/OsServices.h"
#include "util/Exceptions.h"

#include <algorithm>

void TTemplateEngine::LoadDefinitionFile(const std::string& prefix, const std::string& fileName) {
    if (!Os::IsExistingFile(fileName))
        throw Exception("File " + fileName + " does not exist!");
    const std::string content = ReadFileContent(fileName);
    // One line a definition at most: room for them all up front spares the store its regrowth.
    Definitions.Reserve(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1,
                        content.size());
    std::string key;
    ForEachDefinition(content, [&](std::string_view name, std::string_view value) {
        key.assign(prefix).append(".").append(name);
        AddDefinition(key, value);
    });
}
