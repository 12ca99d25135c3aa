#include "app/Driver.h"

#include "app/DefinitionList.h"
#include "app/UGlobals.h"
#include "engine/UTTemplateEngine.h"
#include "os/OsServices.h"
#include "os/Services.h"
#include "util/Console.h"
#include "util/Exceptions.h"

#include <string>

namespace {

// The run flag an argument sets, compared whole and exactly; null for any other argument.
bool* RunFlagOf(const std::string& argument) {
    struct FlagOption {
        const char* name;
        bool* flag;
    };
    static const FlagOption Options[] = {
        {"-debug", &DebugMode}, {"-quiet", &QuietMode}, {"-test", &TestMode}, {"-nodate", &NoDateMode}};
    for (const FlagOption& option : Options)
        if (argument == option.name)
            return option.flag;
    return nullptr;
}

// The options of our own that the engine takes, read in the first pass like the run flags: compared
// whole and exactly, anywhere on the command line (never in FILLVAR). Null for any other argument.
bool TEngineOptions::*EngineOptionOf(const std::string& argument) {
    if (argument == "-strict")
        return &TEngineOptions::Strict;
    if (argument == "-lf")
        return &TEngineOptions::LfLineEnds;
    return nullptr;
}

// The text of an option after its first two characters.
std::string OptionRest(const std::string& argument) {
    return argument.substr(2);
}

void TakePositional(const Os::FileService& files, const std::string& argument, int& positionalCount) {
    ++positionalCount;
    if (positionalCount == 1) {
        InputFileName = argument;
        if (!TestMode && !files.IsExistingFile(argument))
            throw Exception("File " + argument + " does not exist!");
    } else if (positionalCount == 2) {
        OutputFileName = argument;
    } else {
        throw Exception("Too many command-line filenames specified (" + argument + ")");
    }
}

void TakeArgument(TTemplateEngine& engine, const Os::Services& services, const std::string& argument,
                  int& positionalCount) {
    const std::string head = argument.substr(0, 2);
    if (RunFlagOf(argument) != nullptr || EngineOptionOf(argument) != nullptr) {
        return; // taken in the first pass
    } else if (head == "-E" || head == "-D") {
        LoadDefinitionItem(engine, argument, TItemOrigin::CommandLine);
    } else if (head == "-C") {
        CommandMode = true;
        CommandTemplate = OptionRest(argument);
    } else {
        TakePositional(services.files, argument, positionalCount);
    }
}

[[noreturn]] void EndAfterFailure(std::unique_ptr<TTemplateEngine>& engine, const Os::Services& services,
                                  const std::string& prefix, const Exception& failure,
                                  std::uint32_t exitCode) {
    TConsole console(services.console); // where there is no engine, nothing was loaded
    ReportError(prefix + failure.Message(), engine ? engine->Console() : console);
    engine.reset();
    Os::ExitProcess(exitCode);
}

} // namespace

void LoadConfiguration(std::unique_ptr<TTemplateEngine>& engine, const Os::Services& services) {
    const int count = Os::ArgumentCount();
    TEngineOptions options;
    for (int i = 1; i <= count; ++i) {
        const std::string argument = Os::ArgumentText(i);
        if (bool* flag = RunFlagOf(argument))
            *flag = true;
        else if (bool TEngineOptions::*option = EngineOptionOf(argument))
            options.*option = true;
    }

    engine = std::make_unique<TTemplateEngine>(options, SystemDateClock(), services);
    // A value listed early may hold a secret that a later definition names: lines wait until all are in.
    TConsole& console = engine->Console();
    console.HoldLines();
    try {
        int positionalCount = 0;
        for (int i = 1; i <= count; ++i)
            TakeArgument(*engine, services, Os::ArgumentText(i), positionalCount);

        if (CommandMode && positionalCount > 0)
            throw Exception("Cannot specify command-line execution and input/output files at the same time");
        LoadDefinitionList(*engine, services.environment);
    } catch (...) {
        console.ReleaseLines(); // what came before a failure is written before its error line
        throw;
    }
    console.ReleaseLines();
    console.WriteProgressLine("Finished loading " + std::to_string(engine->DefinitionCount()) +
                              " definitions");
}

void RunFillvar(const Os::Services& services) {
    if (Os::ArgumentCount() == 0) {
        ShowUsage(services.console);
        Os::ExitProcess(0);
    }

    std::unique_ptr<TTemplateEngine> engine;
    try {
        LoadConfiguration(engine, services);
    } catch (const Exception& failure) {
        EndAfterFailure(engine, services, "Configuration ERROR!: ", failure, ExitConfigurationError);
    }
    if (TestMode)
        Os::ExitProcess(0);

    try {
        if (CommandMode) {
            const std::uint32_t childExitCode = engine->ExecuteCommand(CommandTemplate);
            engine.reset();
            Os::ExitProcess(childExitCode);
        }
        engine->GenerateFile(InputFileName, OutputFileName);
    } catch (const Exception& failure) {
        EndAfterFailure(engine, services, "File Generation ERROR!: ", failure, ExitGenerationError);
    }
    Os::ExitProcess(0);
}

void EndWithUncaughtException(const Os::ConsoleService& console, const char* className, const char* message) {
    // Where standard error is gone as well, the exit code still tells.
    static_cast<void>(
        console.WriteStandardError(std::string("Exception ") + className + ": " + message + "\r\n"));
    Os::ExitProcess(1);
}
