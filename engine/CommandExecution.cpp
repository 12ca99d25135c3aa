// Running the expanded "-C" command line as a child process.
#include "engine/UTTemplateEngine.h"
#include "os/OsServices.h"
#include "util/Console.h"
#include "util/Exceptions.h"
#include "util/RunFlags.h"

namespace {
// Gives the child's handles back on every path, a failed console write included.
struct StartedChild {
    Os::ChildProcess child;
    ~StartedChild() { Os::CloseChildProcess(child); }
};
} // namespace

std::uint32_t TTemplateEngine::ExecuteCommand(const std::string& commandTemplate) {
    bool usedSecret = false;
    TStrictFindings findings;
    const std::string expanded =
        ExpandText(commandTemplate, &usedSecret, Options.Strict ? &findings : nullptr);
    if (DebugMode) {
        RunConsole.WriteLine("Command Line (Template) : " + commandTemplate);
        // Secret values inserted whole are masked also where they are too short for the console to hide
        // them; the child gets the real ones.
        RunConsole.WriteLine("Command Line (Parsed)   : " +
                             (usedSecret ? ExpandTextShown(commandTemplate) : expanded));
    }
    findings.ThrowIfAny(); // -strict: the lines above show what would have run; nothing starts
    RunConsole.WriteProgressLine("Creating child process \"" + commandTemplate + "\"");
    StartedChild started;
    if (const Os::ErrorCode code = Os::StartChildProcess(expanded, started.child); code != 0)
        throw Exception("Cannot create process for \"" + commandTemplate + "\"\r\nError " +
                        std::to_string(code) + ":" + Os::SystemErrorText(code));
    RunConsole.WriteProgressLine("Waiting for child process to finish...");
    const std::uint32_t exitCode = Os::WaitForChildProcess(started.child);
    RunConsole.WriteProgressLine("Exit code of child process is " + std::to_string(exitCode) +
                                 ". Closing handles...");
    return exitCode;
}
