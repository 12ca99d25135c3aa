#include "util/Console.h"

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
