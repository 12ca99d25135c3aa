// The process service on POSIX: the command line split by Fillvar's own rules and started without a
// shell.
#include "os/CommandLine.h"
#include "os/Services.h"
#include "os/posix/SignalsPosix.h"

#include <cerrno>
#include <csignal>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Spawn attributes: the signals the child must find at their defaults, and the signal mask Fillvar
// had before it held the ending signals back for the start.
struct SpawnAttributes {
    posix_spawnattr_t value;
    SpawnAttributes(const sigset_t& defaults, const sigset_t& mask) {
        posix_spawnattr_init(&value);
        posix_spawnattr_setsigdefault(&value, &defaults);
        posix_spawnattr_setsigmask(&value, &mask);
        posix_spawnattr_setflags(&value, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
};

std::uint32_t ExitCodeOf(int status) {
    if (WIFSIGNALED(status))
        return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return static_cast<std::uint32_t>(WEXITSTATUS(status));
}

} // namespace

namespace Os {

namespace {

// A child started here: its process id, nothing to close; signals go back to Fillvar when it is let go
// of, waited for or not.
class PosixChild final : public ChildProcess {
public:
    explicit PosixChild(pid_t pid) : pid(pid) {}
    ~PosixChild() override { PosixSignals::EndChildWait(); }
    PosixChild(const PosixChild&) = delete;
    PosixChild& operator=(const PosixChild&) = delete;

    ErrorCode Wait(ProcessEnd& end) override {
        // The child is left unreaped until signals no longer go to it, so its number cannot have passed
        // to another process in between.
        siginfo_t ended{};
        while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) != 0) {
            if (errno != EINTR) {
                const auto code = static_cast<ErrorCode>(errno);
                PosixSignals::EndChildWait();
                return code;
            }
        }
        const int endingSignal = ended.si_code == CLD_KILLED || ended.si_code == CLD_DUMPED
                                     ? PosixSignals::SignalToEndBy(ended.si_status)
                                     : 0;
        PosixSignals::EndChildWait();
        int status = 0;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR)
                return static_cast<ErrorCode>(errno);
        end = ProcessEnd{ExitCodeOf(status), endingSignal};
        return 0;
    }

private:
    const pid_t pid;
};

class RealProcessService final : public ProcessService {
public:
    ErrorCode StartChildProcess(const std::string& commandLine,
                                std::unique_ptr<ChildProcess>& child) const override {
        std::vector<std::string> arguments = SplitCommandLine(commandLine.c_str());
        if (arguments.empty() || arguments.front().empty())
            return ENOENT;
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        sigset_t defaults;
        sigemptyset(&defaults);
        PosixSignals::BeginChildWait(defaults);
        // Held back until the child is known, so a SIGTERM now reaches the child, not Fillvar alone.
        PosixSignals::HeldSignals held;
        SpawnAttributes attributes(defaults, held.Before());
        pid_t pid = 0;
        const int failure = posix_spawnp(&pid, argv[0], nullptr, &attributes.value, argv.data(), environ);
        if (failure != 0) {
            PosixSignals::EndChildWait();
            return static_cast<ErrorCode>(failure);
        }
        PosixSignals::ChildStarted(pid);
        child = std::make_unique<PosixChild>(pid);
        return 0;
    }
};

} // namespace

const ProcessService& RealProcesses() {
    static const RealProcessService processes;
    return processes;
}

} // namespace Os
