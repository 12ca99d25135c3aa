// Loading definition files: "name = value" lines filed under a prefix.
#include "engine/DefinitionFile.h"

#include "engine/UTTemplateEngine.h"
#include "os/OsServices.h"
#include "util/Exceptions.h"

#include <algorithm>
#include <array>

void TTemplateEngine::LoadDefinitionFile(const std::string& prefix, const std::string& fileName) {
    if (!Os::IsExistingFile(fileName))
        throw Exception("File " + fileName + " does not exist!");
    const std::string content = ReadFileContent(fileName);
    // One line a definition at most: room for them all up front spares the store its regrowth.
    const auto lines = static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1;
    Definitions.Reserve(lines, content.size() + lines * (prefix.size() + 1));

    // Each key is prepared a few definitions before it is added, in the same order; see TDefinitionKey.
    struct Pending {
        TDefinitionKey key;
        std::string_view value;
    };
    constexpr std::size_t Ahead = 8;
    std::array<Pending, Ahead> pending;
    std::size_t prepared = 0;
    ForEachDefinition(content, [&](std::string_view name, std::string_view value) {
        Pending& next = pending[prepared % Ahead];
        if (prepared >= Ahead)
            AddDefinition(next.key, next.value);
        std::string key;
        key.reserve(prefix.size() + 1 + name.size());
        key.append(prefix).append(".").append(name);
        next = Pending{Definitions.PrepareKey(std::move(key)), value};
        ++prepared;
    });
    for (std::size_t at = prepared - std::min(prepared, Ahead); at < prepared; ++at)
        AddDefinition(pending[at % Ahead].key, pending[at % Ahead].value);
}
