// Running the expanded "-C" command line as a child process.
#include "engine/UTTemplateEngine.h"
#include "os/Platform.h"
#include "os/Services.h"
#include "util/Console.h"
#include "util/Exceptions.h"

namespace {
// Gives the child's handles back on every path, a failed console write included.
struct StartedChild {
    explicit StartedChild(const Os::ProcessService& processes) : processes(processes) {}
    StartedChild(const StartedChild&) = delete;
    StartedChild& operator=(const StartedChild&) = delete;
    ~StartedChild() { processes.CloseChildProcess(child); }
    const Os::ProcessService& processes;
    Os::ChildProcess child;
};

// A failure with the child: `action` "<template>", then the system's code and text on a line of their own.
std::string ProcessMessage(const char* action, const std::string& commandTemplate, Os::ErrorCode code) {
    return std::string(action) + " \"" + commandTemplate + "\"\r\nError " + std::to_string(code) + ":" +
           Os::ErrorTextLine(code);
}
} // namespace

void TTemplateEngine::ExecuteCommand(const std::string& commandTemplate, Os::ProcessEnd& end) {
    bool usedSecret = false;
    TStrictFindings findings = StrictFindings();
    const std::string expanded =
        ExpandText(commandTemplate, &usedSecret, Options.Strict ? &findings : nullptr);
    if (Options.Debug) {
        RunConsole.WriteLine("Command Line (Template) : " + commandTemplate);
        // Secret values inserted whole are masked also where they are too short for the console to hide
        // them; the child gets the real ones.
        RunConsole.WriteLine("Command Line (Parsed)   : " +
                             (usedSecret ? ExpandTextShown(commandTemplate) : expanded));
    }
    findings.ReportIfAny(RunConsole); // -strict: the lines above show what would have run; nothing starts
    RunConsole.WriteProgressLine("Creating child process \"" + commandTemplate + "\"");
    StartedChild started(System.process);
    if (const Os::ErrorCode code = System.process.StartChildProcess(expanded, started.child); code != 0)
        throw Exception(ProcessMessage("Cannot create process for", commandTemplate, code));
    RunConsole.WriteProgressLine("Waiting for child process to finish...");
    if (const Os::ErrorCode code = System.process.WaitForChildProcess(started.child, end); code != 0)
        throw Exception(ProcessMessage("Cannot wait for child process", commandTemplate, code));
    RunConsole.WriteProgressLine("Exit code of child process is " + std::to_string(end.exitCode) +
                                 ". Closing handles...");
}
