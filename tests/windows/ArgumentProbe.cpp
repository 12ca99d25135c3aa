// fillvar_argument_probe.exe: shows what Fillvar's operating-system layer makes of the process's own
// command line: the count, then ArgumentText(0) to ArgumentText(count + 1), each between brackets.
#include "os/OsServices.h"
#include "os/Services.h"

#include <string>

int main(int argc, char** argv) {
    Os::PrepareProcess(argc, argv);
    const int count = Os::ArgumentCount();
    std::string text = std::to_string(count) + "\n";
    for (int i = 0; i <= count + 1; ++i)
        text += "[" + Os::ArgumentText(i) + "]\n";
    return Os::RealConsole().WriteStandardOutput(text) == 0 ? 0 : 1;
}
