#include "app/DefinitionList.h"

#include "app/UGlobals.h"
#include "engine/UTTemplateEngine.h"
#include "util/Console.h"
#include "util/Environment.h"
#include "util/StringTokenizer.h"

namespace {
// An environment prefix from FILLVAR is read into a 256-character buffer.
constexpr std::size_t MaxListPrefixLength = 255;

void LoadListItem(TTemplateEngine& engine, const std::string& item) {
    if (item.compare(0, 2, "-E") == 0) {
        if (!QuietMode) {
            engine.Console().WriteLine("");
            engine.Console().WriteLine("Adding environment variable definitions");
        }
        engine.LoadEnvironment(item.substr(2, MaxListPrefixLength));
        return;
    }
    const DefinitionSpec spec = ParseDefinitionSpec(item);
    if (!QuietMode) {
        engine.Console().WriteLine("");
        engine.Console().WriteLine("Adding definitions \"" + spec.Prefix + "\" from \"" + spec.FileName +
                                   "\"");
    }
    engine.LoadDefinitionFile(spec.Prefix, spec.FileName);
}
} // namespace

void LoadDefinitionList(TTemplateEngine& engine, const Os::EnvironmentService& environment) {
    std::string value = environment.EnvironmentVariable("FILLVAR");
    if (value.find('%') != std::string::npos)
        engine.AddSecretReferences(value, environment.EnvironmentEntries());
    ExpandEnvironmentReferences(environment, value);
    if (value.empty())
        return;
    const TStringTokenizer items(value, ";", "\"");
    for (int i = 0; i < items.Count(); ++i)
        LoadListItem(engine, items.Token(i));
}
