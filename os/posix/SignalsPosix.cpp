#include "os/posix/SignalsPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The ending signals with a fixed number (Linux numbers them all); the real-time ones are added from
// SIGRTMIN to SIGRTMAX.
constexpr int FixedEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                                      SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,  SIGSTKFLT};

// What the handlers need. Changed only while the ending signals are held, so a handler never sees it
// half changed. Indexed by signal number.
struct SignalState {
    PosixSignals::Removable* temporaries = nullptr; // the temporary files, newest first
    int files = 0;                                  // how many of them are files
    pid_t child = 0;                                // the child of -C once it runs
    bool waiting = false;                           // the dispositions of a child's wait are in place
    volatile sig_atomic_t passedOn[NSIG]{};         // the signals passed on to the child
    struct sigaction previous[NSIG];                // the dispositions the temporary files' handlers replaced
    struct sigaction beforeWait[NSIG];              // the dispositions the child's wait replaced
};
SignalState State;

sigset_t MakeEndingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : FixedEndingSignals)
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    return set;
}

const sigset_t& EndingSet() {
    static const sigset_t set = MakeEndingSet();
    return set;
}

template <typename Action> void ForEachEndingSignal(Action action) {
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&EndingSet(), signal) == 1)
            action(signal);
}

struct sigaction Disposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = EndingSet();
    return action;
}

extern "C" void RemoveTemporaryAndEnd(int signal) {
    for (const PosixSignals::Removable* file = State.temporaries; file != nullptr; file = file->next)
        unlinkat(file->folder, file->name, file->isFolder ? AT_REMOVEDIR : 0);
    PosixSignals::EndBy(signal);
}

extern "C" void PassToChild(int signal) {
    const int savedErrno = errno;
    if (State.child <= 0) {
        PosixSignals::EndBy(signal); // no child yet: the signal ends Fillvar as usual
        return;
    }
    State.passedOn[signal] = 1;
    kill(State.child, signal);
    errno = savedErrno;
}

bool IsIgnored(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

} // namespace

namespace PosixSignals {

void EndBy(int signal) {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(signal, &defaults, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

void SetStartDispositions() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGCHLD, SIG_DFL);
}

void RememberTemporaryFile(Removable& file) {
    HeldSignals held;
    file.previous = nullptr;
    file.next = State.temporaries;
    if (file.next != nullptr)
        file.next->previous = &file;
    State.temporaries = &file;
    if (file.isFolder || ++State.files != 1)
        return;
    const struct sigaction remove = Disposition(RemoveTemporaryAndEnd);
    ForEachEndingSignal([&](int signal) {
        // One call for each signal in the usual case; a signal the parent had ignored (nohup, background
        // jobs) gets that back, and is held meanwhile.
        sigaction(signal, &remove, &State.previous[signal]);
        if (IsIgnored(State.previous[signal]))
            sigaction(signal, &State.previous[signal], nullptr);
    });
}

void ForgetTemporaryFile(Removable& file) {
    HeldSignals held;
    if (file.previous == nullptr && State.temporaries != &file)
        return; // not remembered
    if (file.previous != nullptr)
        file.previous->next = file.next;
    else
        State.temporaries = file.next;
    if (file.next != nullptr)
        file.next->previous = file.previous;
    file.next = file.previous = nullptr;
    if (!file.isFolder && --State.files == 0)
        ForEachEndingSignal([](int signal) { sigaction(signal, &State.previous[signal], nullptr); });
}

HeldSignals::HeldSignals() {
    sigprocmask(SIG_BLOCK, &EndingSet(), &Previous);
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
    ForEachEndingSignal([&](int signal) {
        sigaction(signal, nullptr, &State.beforeWait[signal]);
        State.passedOn[signal] = 0;
        if (IsIgnored(State.beforeWait[signal]))
            return; // ignored by the parent: the child inherits that, as it would without Fillvar
        if (signal == SIGINT || signal == SIGQUIT) {
            sigaction(signal, &ignore, nullptr);
            sigaddset(&defaults, signal);
        } else {
            sigaction(signal, &pass, nullptr); // a caught signal is at its default in the child
        }
    });
    State.waiting = true;
    // Fillvar ignores these to report failed writes; the child gets them at their defaults.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
}

void ChildStarted(pid_t child) {
    HeldSignals held;
    State.child = child;
}

int SignalToEndBy(int signal) {
    HeldSignals held;
    if (!State.waiting || signal <= 0 || signal >= NSIG || sigismember(&EndingSet(), signal) != 1 ||
        IsIgnored(State.beforeWait[signal]))
        return 0;
    // SIGINT and SIGQUIT come from the terminal to the whole process group, so Fillvar was told to
    // stop as well; the others ended the child because Fillvar passed them on.
    return signal == SIGINT || signal == SIGQUIT || State.passedOn[signal] != 0 ? signal : 0;
}

void EndChildWait() {
    HeldSignals held;
    if (!State.waiting)
        return;
    ForEachEndingSignal([](int signal) { sigaction(signal, &State.beforeWait[signal], nullptr); });
    State.child = 0;
    State.waiting = false;
}

} // namespace PosixSignals
