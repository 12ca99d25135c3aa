#include "util/Console.h"
#include "FakeServices.h"
#include "app/UGlobals.h"
#include "os/Platform.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

TEST(Console, HeldLinesGoOutInOrderWithSecretsLearnedLater) {
    TConsole console(Os::RealConsole());
    console.HoldLines();
    const std::string longLine(1536 * 1024, 'x'); // more than a piece of the held lines
    testing::internal::CaptureStdout();
    console.WriteLine("url=pg://u:s3cr3t@h");
    console.WriteLine(longLine + "s3cr3t");
    console.WriteLine("");
    console.WriteLine("last");
    const std::string whileHeld = testing::internal::GetCapturedStdout();
    // Added after the lines were written but before their release, so masking has to happen on the
    // way out. The mask has eight asterisks although this secret has six characters.
    console.Secrets().Add("s3cr3t");
    testing::internal::CaptureStdout();
    console.ReleaseLines();
    console.WriteLine("after s3cr3t");
    EXPECT_EQ(whileHeld, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "url=pg://u:********@h\r\n" + longLine + "********\r\n\r\nlast\r\nafter ********\r\n");
}

TEST(Console, AnErrorLineComesAfterTheHeldLines) {
    TConsole console(Os::RealConsole());
    console.Secrets().Add("hunter22");
    console.HoldLines();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console.WriteLine("Adding definitions \"x\" from \"hunter22\"");
    // Nothing calls ReleaseLines in this test: the error line ends the hold, and the next
    // WriteLine goes straight out.
    console.WriteErrorStreamLine("File hunter22 does not exist!");
    console.WriteLine("File hunter22 does not exist!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "File ******** does not exist!\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Adding definitions \"x\" from \"********\"\r\nFile ******** does not exist!\r\n");
}

// A padded part is padded once masked, held or not, so what follows it stays in its column.
TEST(Console, APaddedPartIsPaddedAfterMasking) {
    TConsole console(Os::RealConsole());
    console.Secrets().Add("hunter22hunter22");
    const std::string key = "x.hunter22hunter22";
    testing::internal::CaptureStdout();
    console.WriteLine("[" + key + "] : v", TPaddedField{1, static_cast<std::uint32_t>(1 + key.size()), 20});
    console.HoldLines();
    console.WriteLine("[" + key + "] : v", TPaddedField{1, static_cast<std::uint32_t>(1 + key.size()), 20});
    console.WriteLine("[x.s3cr3t] : v", TPaddedField{1, 9, 20});
    console.WriteLine("[x.y] : s3cr3t", TPaddedField{1, 4, 20});
    console.Secrets().Add("s3cr3t"); // learned after the lines were written
    console.ReleaseLines();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[x.********          ] : v\r\n"
                                                      "[x.********          ] : v\r\n"
                                                      "[x.********          ] : v\r\n"
                                                      "[x.y                 ] : ********\r\n");
}

// Standard output as the output carries the text alone: the console's lines go to standard error, and
// an error line is written once.
TEST(Console, StandardOutputAsTheOutputTakesNoConsoleLine) {
    FakeConsole streams;
    TConsole console(streams);
    console.KeepStandardOutputForData();
    console.WriteLine("Parsing input file \"-\" ...");
    ReportError("File Generation ERROR!: Stream write error", console);
    EXPECT_EQ(streams.out.bytes, "");
    EXPECT_EQ(streams.err.bytes,
              "Parsing input file \"-\" ...\r\nFile Generation ERROR!: Stream write error\r\n");
}

// A reader that has gone ends the run, unless -C drops the lines it can no longer take; any other
// failure is reported as ever.
TEST(Console, AClosedPipeEndsTheRunUnlessItsLinesAreDropped) {
    constexpr Os::ErrorCode InputOutputError = 5; // EIO, ERROR_ACCESS_DENIED: no closed pipe either way
    const Os::ErrorCode closedPipe = Os::IsClosedPipe(32) ? 32 : 232; // EPIPE, ERROR_NO_DATA
    FakeConsole streams;
    streams.out.failure = closedPipe;
    streams.err.failure = closedPipe;
    TConsole console(streams);
    EXPECT_THROW(console.WriteLine("line"), TClosedPipe);
    EXPECT_THROW(console.WriteErrorStreamLine("line"), TClosedPipe);
    console.DropLinesAtClosedPipe();
    EXPECT_NO_THROW(console.WriteLine("line"));
    EXPECT_NO_THROW(ReportError("File Generation ERROR!: x", console));
    streams.out.failure = InputOutputError;
    EXPECT_THROW(console.WriteLine("line"), EInOutError);
}
