// The child-process service: a wait that cannot be made is reported, never turned into an exit code.
#include "os/OsServices.h"

#include <gtest/gtest.h>

TEST(ChildProcess, AFailedWaitIsAnErrorNotAnExitCode) {
    const Os::ChildProcess none; // no child was started, so there is nothing to wait for
    std::uint32_t exitCode = 12345;
    EXPECT_NE(Os::WaitForChildProcess(none, exitCode), 0u);
    EXPECT_EQ(exitCode, 12345u);
}
