// Signals on POSIX: what a run does when it is told to stop. A handler can reach only process-wide
// state, so what the handlers need (the temporary output files and the child of -C, with the
// dispositions they replaced) is the one record Fillvar keeps in a global; everything else travels as
// values.
//
// The ending signals are those by which a user, a terminal, a timer or a resource limit stops a process
// (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL,
// SIGPWR, SIGSTKFLT and the real-time signals). A fault of the process itself (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGSYS, SIGABRT) keeps its default and ends it at once, where the fault happened.
#pragma once

#include <csignal>
#include <sys/types.h>

namespace PosixSignals {

// Sets what Fillvar runs with: SIGPIPE and SIGXFSZ ignored, so a failed write is reported as one,
// and SIGCHLD at its default, so the child of -C can be waited for.
void SetStartDispositions();

// A temporary file that an ending signal removes: its folder and its name there. A run that fills a
// folder holds many at once, so they are kept as a list that the handler can walk.
struct Removable {
    int folder = -1;
    const char* name = nullptr;
    bool isFolder = false; // a folder made for the output files: removed after them, if empty
    Removable* next = nullptr;
    Removable* previous = nullptr;
};

// Remembers the temporary file: an ending signal now removes it (and every other one remembered), then
// ends the process by that signal. A folder is only removed along with the files, never on its own. A signal
// the caller left ignored stays ignored. The record and its name must stay valid until ForgetTemporaryFile.
void RememberTemporaryFile(Removable& file);
// The temporary file is gone or has become the target; once none is left, the ending signals get back
// what they had. Safe to call for a file not remembered.
void ForgetTemporaryFile(Removable& file);

// Holds every ending signal back while it lives; they arrive when it ends.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    // The mask that held before.
    const sigset_t& Before() const;

private:
    sigset_t Previous;
};

// While the child of -C runs: SIGINT and SIGQUIT are ignored (the terminal sends them to the child
// too), every other ending signal is passed on to the child. `defaults` receives the signals the child
// must find at their defaults; a signal the caller left ignored stays ignored for the child too.
void BeginChildWait(sigset_t& defaults);
// The started child, to which the signals go from now on.
void ChildStarted(pid_t child);
// The child was ended by `signal`: gives the signal Fillvar is to end by at its exit, as a shell expects
// of the programs it waits for: the same when it was SIGINT or SIGQUIT or a signal passed on to it,
// else 0.
int SignalToEndBy(int signal);
// The wait is over: the signals get back what they had. Safe to call when no wait began.
void EndChildWait();

// Ends the process by `signal` as if Fillvar had never caught it. Returns only if the signal does not
// end the process.
void EndBy(int signal);

} // namespace PosixSignals
