#include "app/Driver.h"

#include "app/Configuration.h"
#include "app/UGlobals.h"
#include "dates/LocaleSettings.h"
#include "engine/UTTemplateEngine.h"
#include "os/OsServices.h"
#include "os/Services.h"
#include "util/Console.h"
#include "util/Exceptions.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> ProgramArguments() {
    std::vector<std::string> arguments;
    const int count = Os::ArgumentCount();
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
        arguments.push_back(Os::ArgumentText(i));
    return arguments;
}

// "--help", "-h", "-?" (and "/?" where the system asks for help so), wherever it stands, answers with
// the help instead of a run, whatever else the command line holds; "--version" answers with the
// version where no help is asked for. Null when there is neither.
using TShowText = void (*)(const Os::ConsoleService&);
TShowText InformationAsked(const std::vector<std::string>& arguments) {
    TShowText asked = nullptr;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h" || argument == "-?" ||
            (argument == "/?" && Os::HelpBySlashQuestion()))
            return ShowHelp;
        if (argument == "--version")
            asked = ShowVersion;
    }
    return asked;
}

// Reports the failure on both streams and gives the exit code for it.
std::uint32_t Failed(TConsole& console, const std::string& prefix, const Exception& failure,
                     std::uint32_t exitCode) {
    ReportError(prefix + failure.Message(), console);
    return exitCode;
}

} // namespace

std::uint32_t RunToExitCode(const std::vector<std::string>& arguments, const Os::Services& services,
                            const TDateLocaleSettings& dateSettings) {
    const TConfiguration flags = ReadRunFlags(arguments);
    TConsole console(services.console, flags.Quiet);
    const TConsoleUse use = ReadConsoleUse(services.files, arguments);
    if (use.OutputIsStandardOutput)
        console.KeepStandardOutputForData();
    if (use.CommandMode)
        console.DropLinesAtClosedPipe();
    TTemplateEngine engine(flags.Engine, console,
                           TDateContext{SystemDateClock(), DateFormatLocale{dateSettings, Os::UserLocale()}},
                           services);
    engine.HideSecretEnvironment();
    TConfiguration configuration;
    try {
        configuration = LoadConfiguration(engine, services, arguments, flags);
    } catch (const Exception& failure) {
        return Failed(console, "Configuration ERROR!: ", failure, ExitConfigurationError);
    }
    if (configuration.Engine.Test)
        return 0;

    try {
        if (configuration.CommandMode)
            return engine.ExecuteCommand(configuration.CommandTemplate);
        if (configuration.FolderMode)
            engine.GenerateFolder(configuration.InputFileName, configuration.OutputFileName);
        else
            engine.GenerateFile(configuration.InputFileName, configuration.OutputFileName);
    } catch (const Exception& failure) {
        return Failed(console, "File Generation ERROR!: ", failure, ExitGenerationError);
    }
    return 0;
}

void RunFillvar(const Os::Services& services, const TDateLocaleSettings& dateSettings) {
    const std::vector<std::string> arguments = ProgramArguments();
    if (arguments.empty()) {
        ShowUsage(services.console);
        Os::ExitProcess(0);
    }
    if (const TShowText show = InformationAsked(arguments)) {
        show(services.console);
        Os::ExitProcess(0);
    }
    Os::ExitProcess(RunToExitCode(arguments, services, dateSettings));
}

void EndWithUncaughtException(const Os::ConsoleService& console, const char* className, const char* message) {
    // Where standard error is gone as well, the exit code still tells.
    static_cast<void>(
        console.WriteStandardError(std::string("Exception ") + className + ": " + message + "\r\n"));
    Os::ExitProcess(1);
}
