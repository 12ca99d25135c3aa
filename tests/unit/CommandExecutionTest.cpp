// "-C" as a run goes, with a fake process service: what reaches the child, the lines and exit code of a
// child that cannot be started or waited for, and the child's own exit code passed on.
#include "FakeServices.h"

#include "app/Driver.h"
#include "app/UGlobals.h"
#include "dates/LocaleSettings.h"
#include "os/Platform.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CommandRun : public testing::Test {
protected:
    void SetUp() override { fake.files.stored["d.txt"] = "name = world\n"; }
    std::uint32_t Run(const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments = options;
        arguments.push_back("-Dd=d.txt");
        arguments.push_back("-Cprog ${d.name}");
        Os::ProcessEnd end;
        RunToEnd(arguments, fake.Services(), dateSettings, end);
        return end.exitCode;
    }
    // Every child started was given back.
    void ExpectChildrenClosed() { EXPECT_EQ(fake.processes.liveChildren, 0u); }

    FakeServices fake;
    TDateLocaleSettings dateSettings;
};

TEST_F(CommandRun, TheChildsExitCodeIsPassedOnWhole) {
    fake.processes.end.exitCode = 70000;
    EXPECT_EQ(Run(), 70000u);
    EXPECT_EQ(fake.processes.started, std::vector<std::string>{"prog world"});
    EXPECT_EQ(fake.processes.waits, 1u);
    const std::string& out = fake.console.out.bytes;
    const std::string tail = "Creating child process \"prog ${d.name}\"\r\n"
                             "Waiting for child process to finish...\r\n"
                             "Exit code of child process is 70000. Closing handles...\r\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(fake.console.err.bytes, "");
    ExpectChildrenClosed();
}

// A child ended by a signal Fillvar is to end by in turn: the run ends with that signal, also when
// writing the line after the wait fails (then the failure escapes, with the signal already set).
TEST_F(CommandRun, TheSignalThatEndedTheChildEndsTheRun) {
    constexpr int Interrupt = 2;
    fake.processes.end = Os::ProcessEnd{130, Interrupt};
    std::vector<std::string> arguments = {"-Dd=d.txt", "-Cprog ${d.name}"};
    Os::ProcessEnd end;
    RunToEnd(arguments, fake.Services(), dateSettings, end);
    EXPECT_EQ(end.exitCode, 130u);
    EXPECT_EQ(end.endingSignal, Interrupt);

    // One write for each line; the exit line is the last.
    const std::string& lines = fake.console.out.bytes;
    const auto writesBeforeTheExitLine =
        static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n') - 1);
    fake = FakeServices{};
    SetUp();
    fake.processes.end = Os::ProcessEnd{130, Interrupt};
    fake.console.out.failure = 28;
    fake.console.out.writesBeforeFailure = writesBeforeTheExitLine;
    end = Os::ProcessEnd{};
    EXPECT_THROW(RunToEnd(arguments, fake.Services(), dateSettings, end), EInOutError);
    EXPECT_EQ(end.endingSignal, Interrupt);
    ExpectChildrenClosed();
}

TEST_F(CommandRun, AFailedStartOrWaitIsAGenerationErrorWithTheSystemsText) {
    constexpr Os::ErrorCode NotFound = 2;
    constexpr Os::ErrorCode NoChild = 10;
    struct Case {
        const char* what;
        Os::ErrorCode startFailure;
        Os::ErrorCode waitFailure;
        std::size_t waits;
        std::string error;
    };
    // A start that fails leaves nothing to wait for, hence 0 waits in the first row. The system's
    // text comes from Os::ErrorTextLine, so the rows do not depend on its wording on one platform.
    const std::vector<Case> cases = {
        {"start", NotFound, 0, 0,
         "File Generation ERROR!: Cannot create process for \"prog ${d.name}\"\r\nError 2:" +
             Os::ErrorTextLine(NotFound) + "\r\n"},
        {"wait", 0, NoChild, 1,
         "File Generation ERROR!: Cannot wait for child process \"prog ${d.name}\"\r\nError 10:" +
             Os::ErrorTextLine(NoChild) + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake clears the output and counters of the previous row, but also the stored
        // definition file, so SetUp has to be called again before the run.
        fake = FakeServices{};
        SetUp();
        fake.processes.startFailure = c.startFailure;
        fake.processes.waitFailure = c.waitFailure;
        EXPECT_EQ(Run(), ExitGenerationError);
        // The fake records the command even when the start is made to fail, so this also shows
        // that the placeholder was filled beforehand.
        EXPECT_EQ(fake.processes.started, std::vector<std::string>{"prog world"});
        EXPECT_EQ(fake.processes.waits, c.waits);
        EXPECT_EQ(fake.console.err.bytes, c.error);
        // The error line closes standard output too, after the lines of the run.
        const std::string& out = fake.console.out.bytes;
        ASSERT_GE(out.size(), c.error.size());
        EXPECT_EQ(out.substr(out.size() - c.error.size()), c.error);
        EXPECT_EQ(out.find("Exit code of child process"), std::string::npos);
        ExpectChildrenClosed();
    }
}

TEST_F(CommandRun, StrictStartsNoChildWhenAPlaceholderIsNotFilled) {
    // Replaces the definitions from SetUp: the file still loads, but it no longer has the key
    // "name".
    fake.files.stored["d.txt"] = "other = x\n";
    EXPECT_EQ(Run({"-strict"}), ExitGenerationError);
    EXPECT_TRUE(fake.processes.started.empty());
    EXPECT_EQ(fake.console.out.bytes.find("Creating child process"), std::string::npos);
    EXPECT_NE(
        fake.console.err.bytes.find("File Generation ERROR!: Undefined key ${d.name} in the command line"),
        std::string::npos)
        << fake.console.err.bytes;
    ExpectChildrenClosed();
}

} // namespace
