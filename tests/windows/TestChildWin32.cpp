// The -C test child on Windows: like tests/tools/TestChild.cpp, but it takes its arguments from its own
// command line, split by Fillvar's rules, because that line is what Fillvar hands over on Windows.
#include "os/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

int main() {
    const std::vector<std::string> arguments = SplitCommandLine(GetCommandLineA());
    unsigned long exitCode = 0;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].rfind("exit=", 0) == 0)
            exitCode = std::strtoul(arguments[i].c_str() + 5, nullptr, 10);
        else
            std::printf("[%s]\n", arguments[i].c_str());
    }
    std::fflush(stdout);
    ExitProcess(static_cast<UINT>(exitCode)); // all 32 bits, as a Windows program may end
}
