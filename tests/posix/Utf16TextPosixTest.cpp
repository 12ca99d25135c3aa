// UTF-16 against UTF-8, the 8-bit text on POSIX.
#include "engine/Utf16Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Utf16TextPosix, UnitsConvertToUtf8AndBack) {
    TUtf16Decoder decoder(false);
    EXPECT_EQ(decoder.Add("\xE9\0\x3D\xD8\x00\xDE"s), "\xC3\xA9\xF0\x9F\x98\x80");
    TUtf16Encoder encoder(false);
    EXPECT_EQ(encoder.Encode("\xC3\xA9\xF0\x9F\x98\x80\n"), "\xFF\xFE\xE9\0\x3D\xD8\x00\xDE\n\0"s);
}

TEST(Utf16TextPosix, BytesThatAreNoUtf8FailAtTheirLineAndColumn) {
    TUtf16Encoder encoder(true);
    EXPECT_EQ(encoder.Encode("x\r\n\xC3\xA9\xF0\x9F\x98\x80\xE9z\r\n"), "");
    ASSERT_TRUE(encoder.Failure());
    EXPECT_EQ(encoder.Failure().line, 2u);
    EXPECT_EQ(encoder.Failure().column, 4u); // U+1F600 takes two units
    EXPECT_EQ(encoder.Encode("y"), "");      // nothing more after a failure
    for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
        TUtf16Encoder one(false);
        EXPECT_EQ(one.Encode(bad), "") << testing::PrintToString(bad); // overlong, surrogate, too high, cut
    }
}

} // namespace
