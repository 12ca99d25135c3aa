#include "app/DefinitionList.h"

#include "engine/UTTemplateEngine.h"
#include "util/Console.h"
#include "util/Environment.h"
#include "util/StringTokenizer.h"

namespace {
// An environment prefix from FILLVAR is read into a 256-character buffer; the command line's is whole.
constexpr std::size_t MaxListPrefixLength = 255;

// The command line's progress lines end with "...", FILLVAR's do not.
std::string Ellipsis(TItemOrigin origin) {
    return origin == TItemOrigin::CommandLine ? "..." : "";
}

// An empty line, then "Adding <what> "<prefix>" from "<file name>"" and the origin's ellipsis.
void WriteFileLine(TConsole& console, const char* what, const DefinitionSpec& spec, TItemOrigin origin) {
    console.WriteProgressLine("");
    console.WriteProgressLine(std::string("Adding ") + what + " \"" + spec.Prefix + "\" from \"" +
                              spec.FileName + "\"" + Ellipsis(origin));
}
} // namespace

void LoadDefinitionItem(TTemplateEngine& engine, const std::string& item, TItemOrigin origin,
                        TOverrideItems& overrides) {
    const bool fromCommandLine = origin == TItemOrigin::CommandLine;
    TConsole& console = engine.Console();
    if (item.compare(0, 2, "-E") == 0) {
        console.WriteProgressLine("");
        console.WriteProgressLine("Adding environment variable definitions" + Ellipsis(origin));
        engine.LoadEnvironment(item.substr(2, fromCommandLine ? std::string::npos : MaxListPrefixLength));
        return;
    }
    if (item.compare(0, 2, "-O") == 0) {
        overrides.push_back(TOverrideItem{ParseOverrideSpec(item), origin}); // a malformed one fails here
        return;
    }
    const DefinitionSpec spec = ParseDefinitionSpec(item);
    WriteFileLine(console, "definitions", spec, origin);
    engine.LoadDefinitionFile(spec.Prefix, spec.FileName);
}

void LoadOverrides(TTemplateEngine& engine, const TOverrideItems& overrides) {
    if (overrides.empty())
        return;
    for (const TOverrideItem& item : overrides) {
        WriteFileLine(engine.Console(), "overrides", item.Spec, item.Origin);
        engine.LoadOverrideFile(item.Spec.Prefix, item.Spec.FileName);
    }
    engine.FinishOverrides();
}

void LoadDefinitionList(TTemplateEngine& engine, const Os::EnvironmentService& environment,
                        TOverrideItems& overrides) {
    std::string value = environment.EnvironmentVariable("FILLVAR");
    // A FILLVAR value too long to expand is read as it stands.
    if (std::optional<std::string> expanded = ExpandEnvironmentReferences(environment, value))
        value = std::move(*expanded);
    if (value.empty())
        return;
    const TStringTokenizer items(value, ";", "\"");
    for (int i = 0; i < items.Count(); ++i)
        LoadDefinitionItem(engine, items.Token(i), TItemOrigin::DefinitionList, overrides);
}
