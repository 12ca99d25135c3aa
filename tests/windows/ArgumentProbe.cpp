// fillvar_argument_probe.exe: shows what Fillvar's operating-system layer makes of the process's own
// command line: the count, then argument 0 to the last, then the empty text past the end, each between
// brackets.
#include "os/Process.h"
#include "os/Services.h"

#include <string>

int main(int argc, char** argv) {
    const Os::ProcessStart start = Os::PrepareProcess(argc, argv);
    std::string text = std::to_string(start.arguments.size() - 1) + "\n";
    for (const std::string& argument : start.arguments)
        text += "[" + argument + "]\n";
    text += "[]\n";
    return Os::RealConsole().WriteStandardOutput(text) == 0 ? 0 : 1;
}
