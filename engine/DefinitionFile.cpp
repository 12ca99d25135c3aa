// Loading definition files: "name = value" lines filed under a prefix.
#include "engine/LineFile.h"
#include "engine/UTTemplateEngine.h"
#include "os/OsServices.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

namespace {
constexpr std::size_t MaxValueLength = 65535;
} // namespace

void TTemplateEngine::LoadDefinitionFile(const std::string& prefix, const std::string& fileName) {
    if (!Os::IsExistingFile(fileName))
        throw Exception("File " + fileName + " does not exist!");
    const std::string content = ReadFileContent(fileName);
    ForEachLine(content, [&](std::string_view line) {
        if (!line.empty() && line.front() == '#')
            return; // only the very first character makes a comment
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return; // blank lines and lines without "=" add nothing
        const std::string name = TrimBlanks(line.substr(0, equals));
        const std::string value = TrimBlanks(line.substr(equals + 1, MaxValueLength));
        AddDefinition(prefix + "." + name, value);
    });
}
