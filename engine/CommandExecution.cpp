// Running the expanded "-C" command line as a child process.
#include "engine/UTTemplateEngine.h"
#include "os/Platform.h"
#include "os/Services.h"
#include "util/Console.h"
#include "util/Exceptions.h"

namespace {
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
    // The child's handles are given back when it goes out of scope, a failed console write included.
    std::unique_ptr<Os::ChildProcess> child;
    if (const Os::ErrorCode code = System.process.StartChildProcess(expanded, child); code != 0)
        throw Exception(ProcessMessage("Cannot create process for", commandTemplate, code));
    RunConsole.WriteProgressLine("Waiting for child process to finish...");
    if (const Os::ErrorCode code = child->Wait(end); code != 0)
        throw Exception(ProcessMessage("Cannot wait for child process", commandTemplate, code));
    RunConsole.WriteProgressLine("Exit code of child process is " + std::to_string(end.exitCode) +
                                 ". Closing handles...");
}
