#include "os/posix/SignalsPosix.h"

#include <cerrno>
#include <unistd.h>

namespace {

// The signals by which a user or a system stops a run.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the handlers need. Changed only while the ending signals are held, so a handler never sees it
// half changed.
struct SignalState {
    int folder = -1;                // the folder of the temporary file
    const char* name = nullptr;     // the temporary file's name in it; nullptr when there is none
    pid_t child = 0;                // the child of -C once it runs
    struct sigaction previous[4];   // the dispositions the temporary file's handlers replaced
    bool waiting = false;           // the dispositions of a child's wait are in place
    struct sigaction beforeWait[4]; // the dispositions they replaced
};
SignalState State;

sigset_t EndingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : EndingSignals)
        sigaddset(&set, signal);
    return set;
}

struct sigaction Disposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = EndingSet();
    return action;
}

// Ends the process by `signal` as if Fillvar had never caught it.
void EndBy(int signal) {
    const struct sigaction defaults = Disposition(SIG_DFL);
    sigaction(signal, &defaults, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

extern "C" void RemoveTemporaryAndEnd(int signal) {
    if (State.name != nullptr)
        unlinkat(State.folder, State.name, 0);
    EndBy(signal);
}

extern "C" void PassToChild(int signal) {
    const int savedErrno = errno;
    if (State.child <= 0)
        EndBy(signal); // no child yet: the signal ends Fillvar as usual
    kill(State.child, signal);
    errno = savedErrno;
}

} // namespace

namespace PosixSignals {

void SetStartDispositions() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGCHLD, SIG_DFL);
}

void RememberTemporaryFile(int folder, const char* name) {
    HeldSignals held;
    State.folder = folder;
    State.name = name;
    const struct sigaction remove = Disposition(RemoveTemporaryAndEnd);
    for (int i = 0; i < 4; ++i) {
        sigaction(EndingSignals[i], nullptr, &State.previous[i]);
        // A signal the parent had ignored stays ignored (nohup, background jobs).
        if (State.previous[i].sa_handler != SIG_IGN)
            sigaction(EndingSignals[i], &remove, nullptr);
    }
}

void ForgetTemporaryFile() {
    HeldSignals held;
    if (State.name == nullptr)
        return;
    for (int i = 0; i < 4; ++i)
        sigaction(EndingSignals[i], &State.previous[i], nullptr);
    State.name = nullptr;
    State.folder = -1;
}

HeldSignals::HeldSignals() {
    const sigset_t ending = EndingSet();
    sigprocmask(SIG_BLOCK, &ending, &Previous);
}

HeldSignals::~HeldSignals() {
    sigprocmask(SIG_SETMASK, &Previous, nullptr);
}

const sigset_t& HeldSignals::Before() const {
    return Previous;
}

void BeginChildWait(sigset_t& defaults) {
    HeldSignals held;
    const struct sigaction ignore = Disposition(SIG_IGN);
    const struct sigaction pass = Disposition(PassToChild);
    for (int i = 0; i < 4; ++i) {
        const int signal = EndingSignals[i];
        sigaction(signal, nullptr, &State.beforeWait[i]);
        if (State.beforeWait[i].sa_handler == SIG_IGN)
            continue; // ignored by the parent: the child inherits that, as it would without Fillvar
        if (signal == SIGINT || signal == SIGQUIT) {
            sigaction(signal, &ignore, nullptr);
            sigaddset(&defaults, signal);
        } else {
            sigaction(signal, &pass, nullptr); // a caught signal is at its default in the child
        }
    }
    State.waiting = true;
    // Fillvar ignores these to report failed writes; the child gets them at their defaults.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
}

void ChildStarted(pid_t child) {
    HeldSignals held;
    State.child = child;
}

void EndChildWait() {
    HeldSignals held;
    if (!State.waiting)
        return;
    for (int i = 0; i < 4; ++i)
        sigaction(EndingSignals[i], &State.beforeWait[i], nullptr);
    State.child = 0;
    State.waiting = false;
}

} // namespace PosixSignals
