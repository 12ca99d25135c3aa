#include "app/DefinitionList.h"

#include "app/UGlobals.h"
#include "engine/UTTemplateEngine.h"
#include "util/Console.h"
#include "util/Environment.h"
#include "util/StringTokenizer.h"

namespace {
// An environment prefix from FILLVAR is read into a 256-character buffer; the command line's is whole.
constexpr std::size_t MaxListPrefixLength = 255;
} // namespace

void LoadDefinitionItem(TTemplateEngine& engine, const std::string& item, TItemOrigin origin) {
    const bool fromCommandLine = origin == TItemOrigin::CommandLine;
    // The command line's progress lines end with "...", FILLVAR's do not.
    const std::string ellipsis = fromCommandLine ? "..." : "";
    TConsole& console = engine.Console();
    if (item.compare(0, 2, "-E") == 0) {
        console.WriteProgressLine("");
        console.WriteProgressLine("Adding environment variable definitions" + ellipsis);
        engine.LoadEnvironment(item.substr(2, fromCommandLine ? std::string::npos : MaxListPrefixLength));
        return;
    }
    const DefinitionSpec spec = ParseDefinitionSpec(item);
    console.WriteProgressLine("");
    console.WriteProgressLine("Adding definitions \"" + spec.Prefix + "\" from \"" + spec.FileName + "\"" +
                              ellipsis);
    engine.LoadDefinitionFile(spec.Prefix, spec.FileName);
}

void LoadDefinitionList(TTemplateEngine& engine, const Os::EnvironmentService& environment) {
    std::string value = environment.EnvironmentVariable("FILLVAR");
    // A FILLVAR value too long to expand is read as it stands.
    if (std::optional<std::string> expanded = ExpandEnvironmentReferences(environment, value))
        value = std::move(*expanded);
    if (value.empty())
        return;
    const TStringTokenizer items(value, ";", "\"");
    for (int i = 0; i < items.Count(); ++i)
        LoadDefinitionItem(engine, items.Token(i), TItemOrigin::DefinitionList);
}
