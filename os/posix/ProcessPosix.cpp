// The process on POSIX: arguments as the platform hands them, and the exit.
#include "os/OsServices.h"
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
// argv, argument 0 included. POSIX hands the arguments to main alone, so they are kept here, written
// once at start, as Windows keeps its command line for GetCommandLineA.
std::vector<std::string> Arguments;

// Full path of the running executable, which argument 0 stands for.
std::string ExecutablePath() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return path;
}

// Takes the user's locale for the categories Fillvar reads: LC_CTYPE (key case folding, character
// sets), LC_TIME (date names and formats) and LC_MESSAGES (system error texts). Loading all of them
// cost a small template's run an eighth of its instructions. As with LC_ALL, the settings are taken
// whole or not at all: if one of them cannot be loaded, all three stay "C".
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

void PrepareProcess(int argc, char** argv) {
    Arguments.assign(argv, argv + argc);
    TakeUserLocale();
    // A closed pipe or the file-size limit must fail the write, not kill the process unannounced.
    PosixSignals::SetStartDispositions();
}

int ArgumentCount() {
    return Arguments.empty() ? 0 : static_cast<int>(Arguments.size()) - 1;
}

std::string ArgumentText(int index) {
    if (index <= 0)
        return ExecutablePath();
    if (index >= static_cast<int>(Arguments.size()))
        return std::string();
    return Arguments[static_cast<std::size_t>(index)];
}

bool HelpBySlashQuestion() {
    return false;
}

void ExitProcess(std::uint32_t code) {
    // Console lines go straight to the descriptors, never through the C streams; whatever else may sit
    // in a C stream is flushed, since _exit would drop it. _exit skips static destructors that could
    // still run while the engine is in place.
    std::fflush(nullptr);
    // A child stopped by Ctrl+C, Ctrl+\ or a signal passed on to it ends Fillvar by the same signal, so
    // that a shell running a script stops there as it would after the child itself.
    PosixSignals::EndLikeTheChild();
    _exit(static_cast<int>(code)); // the platform passes on the low 8 bits
}

bool IsClosedPipe(ErrorCode code) {
    return code == EPIPE;
}

void ExitForClosedPipe() {
    std::fflush(nullptr);
    std::signal(SIGPIPE, SIG_DFL); // ignored until now, so that the failed write could be seen
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    raise(SIGPIPE);
    _exit(128 + SIGPIPE); // as a shell shows it, should the signal not end the process
}

} // namespace Os
