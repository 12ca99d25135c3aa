// The child-process service on POSIX: a wait that cannot be made is reported, never turned into an
// exit code.
#include "os/Platform.h"
#include "os/Services.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// With SIGCHLD ignored the system reaps every child itself, so a wait finds nothing left to collect.
struct ChildrenReapedBySystem {
    ChildrenReapedBySystem() { std::signal(SIGCHLD, SIG_IGN); }
    ~ChildrenReapedBySystem() { std::signal(SIGCHLD, SIG_DFL); }
    ChildrenReapedBySystem(const ChildrenReapedBySystem&) = delete;
    ChildrenReapedBySystem& operator=(const ChildrenReapedBySystem&) = delete;
};

// Starts the command, waits for it and gives the wait's result and the exit code it left.
std::pair<Os::ErrorCode, std::uint32_t> RunChild(const std::string& command) {
    std::unique_ptr<Os::ChildProcess> child;
    const Os::ErrorCode started = Os::RealProcesses().StartChildProcess(command, child);
    EXPECT_EQ(started, 0u) << command;
    Os::ProcessEnd end{12345, 0};
    const Os::ErrorCode waited = started == 0 ? child->Wait(end) : started;
    return {waited, end.exitCode};
}
} // namespace

TEST(ChildProcessPosix, AFailedWaitIsAnErrorNotAnExitCode) {
    const std::string command = "sh -c \"exit 3\"";
    EXPECT_EQ(RunChild(command), std::make_pair(Os::ErrorCode{0}, std::uint32_t{3}));
    const ChildrenReapedBySystem reaped;
    EXPECT_EQ(RunChild(command), std::make_pair(static_cast<Os::ErrorCode>(ECHILD), std::uint32_t{12345}));
}
