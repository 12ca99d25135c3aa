// Child processes on POSIX: the command line split by Fillvar's own rules and started without a shell.
#include "os/OsServices.h"
#include "util/CmdLineHelper.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Spawn attributes that give the child the default SIGPIPE handling Fillvar itself switched off.
struct SpawnAttributes {
    posix_spawnattr_t value;
    SpawnAttributes() {
        posix_spawnattr_init(&value);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&value, &defaults);
        posix_spawnattr_setflags(&value, POSIX_SPAWN_SETSIGDEF);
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

ErrorCode StartChildProcess(const std::string& commandLine, ChildProcess& child) {
    std::vector<std::string> arguments = SplitCommandLine(commandLine.c_str());
    if (arguments.empty() || arguments.front().empty())
        return ENOENT;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnAttributes attributes;
    pid_t pid = 0;
    const int failure = posix_spawnp(&pid, argv[0], nullptr, &attributes.value, argv.data(), environ);
    if (failure != 0)
        return static_cast<ErrorCode>(failure);
    child.process = pid;
    return 0;
}

std::uint32_t WaitForChildProcess(const ChildProcess& child) {
    int status = 0;
    while (waitpid(static_cast<pid_t>(child.process), &status, 0) < 0)
        if (errno != EINTR)
            return 128u + SIGKILL; // the child is gone without a status: report it as killed
    return ExitCodeOf(status);
}

void CloseChildProcess(ChildProcess& child) {
    child = ChildProcess{};
}

std::string SystemErrorText(ErrorCode code) {
    return std::string(std::strerror(static_cast<int>(code))) + "\r\n";
}

} // namespace Os
