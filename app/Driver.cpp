#include "app/Driver.h"

#include "app/Configuration.h"
#include "app/UGlobals.h"
#include "dates/LocaleSettings.h"
#include "engine/UTTemplateEngine.h"
#include "os/Services.h"
#include "util/Console.h"
#include "util/Exceptions.h"

#include <string>
#include <vector>

namespace {

// "--help", "-h", "-?" (and "/?" where the system asks for help so), wherever it stands, answers with
// the help instead of a run, whatever else the command line holds; "--version" answers with the
// version where no help is asked for. Null when there is neither.
using TShowText = void (*)(const Os::ConsoleService&);
TShowText InformationAsked(const std::vector<std::string>& arguments, bool helpBySlashQuestion) {
    TShowText asked = nullptr;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h" || argument == "-?" ||
            (argument == "/?" && helpBySlashQuestion))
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

// The run after the usage check, as RunToEnd: its exit code.
std::uint32_t RunToExitCode(const std::vector<std::string>& arguments, const Os::Services& services,
                            const TDateLocaleSettings& dateSettings, Os::ProcessEnd& end) {
    const TConfiguration flags = ReadRunFlags(arguments);
    TConsole console(services.console, flags.Quiet);
    const TConsoleUse use = ReadConsoleUse(services.files, arguments);
    if (use.OutputIsStandardOutput)
        console.KeepStandardOutputForData();
    if (use.CommandMode)
        console.DropLinesAtClosedPipe();
    TTemplateEngine engine(flags.Engine, console,
                           TDateContext{services.clock, DateFormatLocale{dateSettings, services.locale}},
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
        if (configuration.CommandMode) {
            engine.ExecuteCommand(configuration.CommandTemplate, end);
            return end.exitCode;
        }
        if (configuration.FolderMode)
            engine.GenerateFolder(configuration.InputFileName, configuration.OutputFileName);
        else
            engine.GenerateFile(configuration.InputFileName, configuration.OutputFileName);
    } catch (const Exception& failure) {
        return Failed(console, "File Generation ERROR!: ", failure, ExitGenerationError);
    }
    return 0;
}

} // namespace

void RunToEnd(const std::vector<std::string>& arguments, const Os::Services& services,
              const TDateLocaleSettings& dateSettings, Os::ProcessEnd& end) {
    end.exitCode = RunToExitCode(arguments, services, dateSettings, end);
}

void RunFillvar(const Os::ProcessStart& start, const Os::Services& services,
                const TDateLocaleSettings& dateSettings, Os::ProcessEnd& end) {
    const std::vector<std::string> arguments(start.arguments.begin() + (start.arguments.empty() ? 0 : 1),
                                             start.arguments.end());
    end = Os::ProcessEnd{};
    if (arguments.empty()) {
        ShowUsage(services.console);
        return;
    }
    if (const TShowText show = InformationAsked(arguments, start.helpBySlashQuestion)) {
        show(services.console);
        return;
    }
    RunToEnd(arguments, services, dateSettings, end);
}

void EndWithUncaughtException(const Os::ConsoleService& console, const char* className, const char* message,
                              Os::ProcessEnd end) {
    // Where standard error is gone as well, the exit code still tells.
    static_cast<void>(
        console.WriteStandardError(std::string("Exception ") + className + ": " + message + "\r\n"));
    end.exitCode = 1;
    Os::ExitProcess(end);
}
