// What the engine, the console and the driver do when a file, the environment or a console stream fails,
// driven through fake services: the message, and that the target stays as it was.
#include "EngineForTests.h"
#include "FakeServices.h"

#include "app/DefinitionList.h"
#include "app/UGlobals.h"
#include "util/Console.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Codes the fakes report. What the system calls them differs by platform; the messages take the
// system's text as it is.
constexpr Os::ErrorCode AccessDenied = 5;
constexpr Os::ErrorCode DiskFull = 28;

// The class name and message of what `action` raises; empty when it raises nothing.
std::string Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& failure) {
        return std::string(failure.ClassName()) + ": " + failure.Message();
    }
    return "";
}

constexpr const char* ProgressLines =
    "Parsing input file \"in.txt\" ...\r\nWriting output file \"out.txt\" ...\r\n";

// A template of about 320 KB: its first piece of 200 KB expands to more than the engine's output piece,
// so the output is opened and written before the template has been read to its end.
std::string LargeTemplate() {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line ${d.k} ..\n";
    return text;
}

class Generation : public testing::Test {
protected:
    void SetUp() override {
        fake.files.stored["in.txt"] = "a${d.k}\nb\n";
        fake.files.stored["out.txt"] = "old";
        engine.AddDefinition("d.k", "v");
    }
    void UseLargeTemplate() {
        fake.files.stored["in.txt"] = LargeTemplate();
        fake.files.pieceSize = 200000;
    }
    std::string Generate() {
        return Raised([this] { engine.GenerateFile("in.txt", "out.txt"); });
    }
    // Nothing of the run reached the target, and every output opened was let go of uncommitted.
    void ExpectTargetUntouched() {
        EXPECT_EQ(fake.files.stored["out.txt"], "old");
        EXPECT_EQ(fake.files.commits, 0u);
        EXPECT_EQ(fake.files.stagedDiscarded, fake.files.outputsCreated);
        EXPECT_EQ(fake.files.liveOutputs, 0u);
    }

    FakeServices fake;
    TTestEngine engine{TEngineOptions{}, Os::RealClock(), fake.Services()};
};

TEST_F(Generation, GoesThroughTheServicesItIsGiven) {
    EXPECT_EQ(Generate(), "");
    EXPECT_EQ(fake.files.stored["out.txt"], "av\r\nb\r\n");
    EXPECT_EQ(fake.console.out.bytes, ProgressLines);
    EXPECT_EQ(fake.files.stagedDiscarded, 0u);
    EXPECT_EQ(fake.files.liveOutputs, 0u);
    EXPECT_EQ(fake.files.lastSource, "in.txt"); // so the output can wait for the template it may be
}

TEST_F(Generation, AFailedOutputLeavesTheTargetAsItWas) {
    const std::string cannotCreate = "EFCreateError: Cannot create file \"/fake/out.txt\". ";
    const struct {
        const char* name;
        bool large;
        std::function<void(FakeFiles&)> fail;
        std::string raised;
    } cases[] = {
        {"output cannot be created", false, [](FakeFiles& f) { f.createFailure = AccessDenied; },
         cannotCreate + TrimmedErrorText(AccessDenied)},
        {"rename over the target fails", false,
         [](FakeFiles& f) {
             f.commitFailure = {AccessDenied, false};
         },
         cannotCreate + TrimmedErrorText(AccessDenied)},
        {"writing in place fails", false,
         [](FakeFiles& f) {
             f.commitFailure = {DiskFull, true};
         },
         "EWriteError: Stream write error"},
        {"writing the last piece fails", false, [](FakeFiles& f) { f.writeFailure = DiskFull; },
         "EWriteError: Stream write error"},
        {"rename fails after pieces were written", true,
         [](FakeFiles& f) {
             f.commitFailure = {AccessDenied, false};
         },
         cannotCreate + TrimmedErrorText(AccessDenied)},
        {"writing in place fails after pieces were written", true,
         [](FakeFiles& f) {
             f.commitFailure = {DiskFull, true};
         },
         "EWriteError: Stream write error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.files = FakeFiles{};
        fake.files.stored = {{"in.txt", "a${d.k}\nb\n"}, {"out.txt", "old"}};
        fake.console.out.bytes.clear();
        if (c.large)
            UseLargeTemplate();
        c.fail(fake.files);
        EXPECT_EQ(Generate(), c.raised);
        EXPECT_EQ(fake.files.outputsCreated, 1u);
        EXPECT_EQ(fake.console.out.bytes, ProgressLines);
        ExpectTargetUntouched();
    }
}

TEST_F(Generation, AWriteFailureWhileReadingIsRaisedOnceTheTemplateIsRead) {
    UseLargeTemplate();
    fake.files.writeFailure = DiskFull;
    EXPECT_EQ(Generate(), "EWriteError: Stream write error");
    EXPECT_EQ(fake.files.writeCalls, 1u); // nothing more is written once a write has failed
    EXPECT_EQ(fake.console.out.bytes, ProgressLines);
    ExpectTargetUntouched();
}

TEST_F(Generation, AReadFailureInTheMiddleOfTheTemplateChangesNothing) {
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "output already written in part" : "output not yet opened");
        fake.files = FakeFiles{};
        fake.files.stored = {{"in.txt", "a${d.k}\nb\n"}, {"out.txt", "old"}};
        fake.files.pieceSize = 4;
        fake.console.out.bytes.clear();
        if (large)
            UseLargeTemplate();
        fake.files.readFailures["in.txt"] = {1, AccessDenied};
        EXPECT_EQ(Generate(),
                  "EFOpenError: Cannot open file \"/fake/in.txt\". " + TrimmedErrorText(AccessDenied));
        EXPECT_EQ(fake.files.outputsCreated, large ? 1u : 0u);
        EXPECT_EQ(fake.console.out.bytes, "Parsing input file \"in.txt\" ...\r\n");
        ExpectTargetUntouched();
    }
}

TEST_F(Generation, AnUnwritableStandardOutputStopsTheRunBeforeTheTargetChanges) {
    UseLargeTemplate();
    fake.console.out.failure = DiskFull;
    fake.console.out.writesBeforeFailure = 1; // the "Writing output file" line fails
    EXPECT_EQ(Generate(), "EInOutError: I/O error writing to standard output: " + Os::ErrorText(DiskFull));
    EXPECT_EQ(fake.console.out.bytes, "Parsing input file \"in.txt\" ...\r\n");
    EXPECT_EQ(fake.files.outputsCreated, 1u);
    ExpectTargetUntouched();
}

TEST(ConsoleFailure, AStreamThatCannotBeWrittenRaisesEInOutError) {
    const std::string output =
        "EInOutError: I/O error writing to standard output: " + Os::ErrorText(DiskFull);
    const struct {
        const char* name;
        bool failOutput;
        std::function<void(TConsole&)> write;
        std::string raised;
    } cases[] = {
        {"a line", true, [](TConsole& c) { c.WriteLine("x"); }, output},
        {"held lines released", true,
         [](TConsole& c) {
             c.HoldLines();
             c.WriteLine("x");
             c.ReleaseLines();
         },
         output},
        {"an error line", false, [](TConsole& c) { c.WriteErrorStreamLine("x"); },
         "EInOutError: I/O error writing to standard error: " + Os::ErrorText(DiskFull)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsole streams;
        (c.failOutput ? streams.out : streams.err).failure = DiskFull;
        TConsole console(streams);
        EXPECT_EQ(Raised([&] { c.write(console); }), c.raised);
        EXPECT_EQ(streams.out.bytes + streams.err.bytes, "");
    }
}

// The driver's error report goes to standard error first, so it is seen even when standard output then
// fails; what fails is left to main's last resort ("Exception EInOutError: ...", exit code 1).
TEST(ConsoleFailure, AnErrorReportReachesStandardErrorBeforeStandardOutputFails) {
    FakeConsole streams;
    streams.out.failure = DiskFull;
    TConsole console(streams);
    EXPECT_EQ(Raised([&] { ReportError("File Generation ERROR!: x", console); }),
              "EInOutError: I/O error writing to standard output: " + Os::ErrorText(DiskFull));
    EXPECT_EQ(streams.err.bytes, "File Generation ERROR!: x\r\n");
    EXPECT_EQ(streams.out.bytes, "");
}

TEST(EnvironmentService, DefinitionsComeFromTheEnvironmentGiven) {
    FakeServices fake;
    fake.environment.entries = {"A=1", "B=%A%x", "C=%A%", "=C:=hidden"};
    fake.environment.unexpandable = {"C=%A%"}; // too long to expand: the entry stays as it is
    TTestEngine engine{TEngineOptions{}, Os::RealClock(), fake.Services()};
    engine.LoadEnvironment("env");
    EXPECT_EQ(engine.DefinitionCount(), 3u);
    EXPECT_EQ(engine.ExpandText("${env.a}|${env.b}|${env.c}"), "1|1x|%A%");
}

TEST(EnvironmentService, TheDefinitionListIsReadFromTheEnvironmentAndFilesGiven) {
    FakeServices fake;
    fake.environment.entries = {"DIR=conf", "FILLVAR=-Dp=%DIR%/p.txt;-Ee"};
    fake.files.stored["conf/p.txt"] = "k=v\n";
    TTestEngine engine{TEngineOptions{}, Os::RealClock(), fake.Services()};
    TOverrideItems overrides;
    LoadDefinitionList(engine, fake.environment, overrides);
    EXPECT_EQ(engine.ExpandText("${p.k}|${e.dir}"), "v|conf");
    EXPECT_EQ(fake.console.out.bytes, "\r\nAdding definitions \"p\" from \"conf/p.txt\"\r\n"
                                      "\r\nAdding environment variable definitions\r\n");
}

TEST(EnvironmentService, ADefinitionListTooLongToExpandIsReadAsItStands) {
    FakeServices fake;
    fake.environment.entries = {"DIR=conf", "FILLVAR=-Dp=%DIR%/p.txt"};
    fake.environment.unexpandable = {"-Dp=%DIR%/p.txt"};
    fake.files.stored["%DIR%/p.txt"] = "k=v\n";
    TTestEngine engine{TEngineOptions{}, Os::RealClock(), fake.Services()};
    TOverrideItems overrides;
    LoadDefinitionList(engine, fake.environment, overrides);
    EXPECT_EQ(engine.ExpandText("${p.k}"), "v");
}

TEST(FileService, ADefinitionFileThatFailsMidReadIsNamed) {
    FakeServices fake;
    fake.files.stored["p.txt"] = "a=1\nb=2\n";
    fake.files.pieceSize = 4;
    fake.files.readFailures["p.txt"] = {1, AccessDenied};
    TTestEngine engine{TEngineOptions{}, Os::RealClock(), fake.Services()};
    EXPECT_EQ(Raised([&] { engine.LoadDefinitionFile("p", "p.txt"); }),
              "EFOpenError: Cannot open file \"/fake/p.txt\". " + TrimmedErrorText(AccessDenied));
    EXPECT_EQ(engine.DefinitionCount(), 0u);
}

} // namespace
