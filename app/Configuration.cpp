#include "app/Configuration.h"

#include "app/DefinitionList.h"
#include "engine/StandardStreams.h"
#include "engine/UTTemplateEngine.h"
#include "util/Console.h"
#include "util/Exceptions.h"

namespace {

// An option of the first pass: a run flag or an option the engine takes.
struct FlagOption {
    const char* name;
    void (*set)(TConfiguration& configuration);
};

// The first-pass option an argument names, compared whole and exactly; null for any other argument.
const FlagOption* FlagOptionOf(const std::string& argument) {
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // constexpr.
    static constexpr FlagOption Options[] = {
        {"-debug", [](TConfiguration& c) { c.Engine.Debug = true; }},
        {"-quiet", [](TConfiguration& c) { c.Quiet = true; }},
        {"-test", [](TConfiguration& c) { c.Engine.Test = true; }},
        {"-nodate", [](TConfiguration& c) { c.Engine.NoDate = true; }},
        {"-strict", [](TConfiguration& c) { c.Engine.Strict = true; }},
        {"-lf", [](TConfiguration& c) { c.Engine.LfLineEnds = true; }},
    };
    for (const FlagOption& option : Options)
        if (argument == option.name)
            return &option;
    return nullptr;
}

void TakePositional(const Os::FileService& files, const std::string& argument, int& positionalCount,
                    TConfiguration& configuration) {
    ++positionalCount;
    if (positionalCount == 1) {
        configuration.InputFileName = argument;
        if (IsStandardStreamName(argument) || files.IsExistingFile(argument))
            return;
        configuration.FolderMode = files.IsExistingFolder(argument);
        if (!configuration.Engine.Test && !configuration.FolderMode)
            throw Exception("File " + argument + " does not exist!");
    } else if (positionalCount == 2) {
        configuration.OutputFileName = argument;
    } else {
        throw Exception("Too many command-line filenames specified (" + argument + ")");
    }
}

void TakeArgument(TTemplateEngine& engine, const Os::Services& services, const std::string& argument,
                  int& positionalCount, TConfiguration& configuration, TOverrideItems& overrides) {
    const std::string head = argument.substr(0, 2);
    if (FlagOptionOf(argument) != nullptr) {
        return; // taken in the first pass
    } else if (head == "-E" || head == "-D" || head == "-O") {
        LoadDefinitionItem(engine, argument, TItemOrigin::CommandLine, overrides);
    } else if (head == "-C") {
        configuration.CommandMode = true;
        configuration.CommandTemplate = argument.substr(2);
    } else {
        TakePositional(services.files, argument, positionalCount, configuration);
    }
}

// A folder is filled into a folder; it takes no command and no stream.
void CheckNames(const Os::FileService& files, int positionalCount, const TConfiguration& configuration) {
    const std::string& input = configuration.InputFileName;
    const std::string& output = configuration.OutputFileName;
    if (configuration.CommandMode && positionalCount > 0)
        throw Exception(
            configuration.FolderMode
                ? "Cannot specify command-line execution and template/output folders at the same time"
                : "Cannot specify command-line execution and input/output files at the same time");
    if (!configuration.FolderMode)
        return; // a file, with a folder as the output, fails as a redirect to a folder fails
    if (positionalCount < 2)
        throw Exception("Template folder " + input + " needs an output folder");
    if (IsStandardStreamName(output))
        throw Exception("Template folder " + input + " cannot be written to standard output (-)");
    if (files.IsExistingFile(output))
        throw Exception("Output " + output + " is a file: a template folder is filled into a folder");
    if (files.IsInsideFolder(output, input))
        throw Exception("Output folder " + output + " lies inside template folder " + input);
    if (files.IsInsideFolder(input, output))
        throw Exception("Template folder " + input + " lies inside output folder " + output);
}

} // namespace

TConfiguration ReadRunFlags(const std::vector<std::string>& arguments) {
    TConfiguration flags;
    for (const std::string& argument : arguments)
        if (const FlagOption* option = FlagOptionOf(argument))
            option->set(flags);
    return flags;
}

TConsoleUse ReadConsoleUse(const Os::FileService& files, const std::vector<std::string>& arguments) {
    TConsoleUse use;
    int positionalCount = 0;
    for (const std::string& argument : arguments) {
        const std::string head = argument.substr(0, 2);
        if (FlagOptionOf(argument) != nullptr || head == "-E" || head == "-D" || head == "-O")
            continue;
        if (head == "-C")
            use.CommandMode = true;
        else if (++positionalCount == 2)
            use.OutputIsStandardOutput = IsStandardStreamName(argument) || files.IsStandardOutput(argument);
    }
    return use;
}

TConfiguration LoadConfiguration(TTemplateEngine& engine, const Os::Services& services,
                                 const std::vector<std::string>& arguments, TConfiguration configuration) {
    // A value listed early may hold a secret that a later definition names: lines wait until all are in.
    TConsole& console = engine.Console();
    console.HoldLines();
    try {
        int positionalCount = 0;
        TOverrideItems overrides;
        for (const std::string& argument : arguments)
            TakeArgument(engine, services, argument, positionalCount, configuration, overrides);

        CheckNames(services.files, positionalCount, configuration);
        LoadDefinitionList(engine, services.environment, overrides);
        // Override files come last, the command line's first, so the order of the options never
        // decides which value wins.
        LoadOverrides(engine, overrides);
    } catch (...) {
        console.ReleaseLines(); // what came before a failure is written before its error line
        throw;
    }
    console.ReleaseLines();
    console.WriteProgressLine("Finished loading " + std::to_string(engine.DefinitionCount()) +
                              " definitions");
    return configuration;
}
