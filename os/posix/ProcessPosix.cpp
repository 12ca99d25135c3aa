// The process on POSIX: arguments as the platform hands them, and the exit.
#include "os/Process.h"
#include "os/posix/SignalsPosix.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Takes the user's locale for the categories Fillvar reads: LC_CTYPE (key case folding, character
// sets), LC_TIME (date names and formats) and LC_MESSAGES (system error texts), and no other, since
// loading a category costs every run its time. As with LC_ALL, the settings are taken whole or not at
// all: if one of them cannot be loaded, all three stay "C".
void TakeUserLocale() {
    constexpr int Categories[] = {LC_CTYPE, LC_TIME, LC_MESSAGES};
    for (const int category : Categories) {
        if (std::setlocale(category, "") != nullptr)
            continue;
        for (const int taken : Categories)
            std::setlocale(taken, "C");
        return;
    }
}
} // namespace

namespace Os {

ProcessStart PrepareProcess(int argc, char** argv) {
    TakeUserLocale();
    // A closed pipe or the file-size limit must fail the write, not kill the process unannounced.
    PosixSignals::SetStartDispositions();
    return ProcessStart{std::vector<std::string>(argv, argv + argc), false};
}

void ExitProcess(const ProcessEnd& end) {
    // Console lines go straight to the descriptors, never through the C streams; whatever else may sit
    // in a C stream is flushed, since _exit would drop it. _exit skips static destructors that could
    // still run while the engine is in place.
    std::fflush(nullptr);
    // A child stopped by Ctrl+C, Ctrl+\ or a signal passed on to it ends Fillvar by the same signal, so
    // that a shell running a script stops there as it would after the child itself.
    if (end.endingSignal != 0)
        PosixSignals::EndBy(end.endingSignal);
    _exit(static_cast<int>(end.exitCode)); // the platform passes on the low 8 bits
}

bool IsClosedPipe(ErrorCode code) {
    return code == EPIPE;
}

void ExitForClosedPipe() {
    std::fflush(nullptr);
    PosixSignals::EndBy(SIGPIPE); // ignored until now, so that the failed write could be seen
    _exit(128 + SIGPIPE);         // as a shell shows it, should the signal not end the process
}

} // namespace Os
