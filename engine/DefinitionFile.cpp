// Loading definition files: "name = value" lines filed under a prefix.
#include "engine/DefinitionFile.h"

#include "engine/UTTemplateEngine.h"
#include "os/OsServices.h"
#include "util/Exceptions.h"

void TTemplateEngine::LoadDefinitionFile(const std::string& prefix, const std::string& fileName) {
    if (!Os::IsExistingFile(fileName))
        throw Exception("File " + fileName + " does not exist!");
    ForEachDefinition(ReadFileContent(fileName), [&](const std::string& name, const std::string& value) {
        AddDefinition(prefix + "." + name, value);
    });
}
