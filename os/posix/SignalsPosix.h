// Signals on POSIX: what a run does when it is told to stop. A handler can reach only process-wide
// state, so the temporary output file and the child of -C are the one thing kept there.
#pragma once

#include <csignal>
#include <sys/types.h>

namespace PosixSignals {

// Sets what Fillvar runs with: SIGPIPE and SIGXFSZ ignored, so a failed write is reported as one,
// and SIGCHLD at its default, so the child of -C can be waited for.
void SetStartDispositions();

// Remembers the temporary file `name` in the folder `folder`: SIGINT, SIGTERM, SIGHUP or SIGQUIT now
// remove it before they end the process. The name must stay valid until ForgetTemporaryFile.
void RememberTemporaryFile(int folder, const char* name);
// The temporary file is gone or has become the target: the signals end the process as before.
void ForgetTemporaryFile();

// Holds SIGINT, SIGTERM, SIGHUP and SIGQUIT back while it lives; they arrive when it ends.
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
// too), SIGTERM and SIGHUP are passed on to the child. `defaults` receives the signals the child must
// find at their defaults.
void BeginChildWait(sigset_t& defaults);
// The started child, to which SIGTERM and SIGHUP go from now on.
void ChildStarted(pid_t child);
// The wait is over: the signals act as before. Safe to call when no wait began.
void EndChildWait();

} // namespace PosixSignals
