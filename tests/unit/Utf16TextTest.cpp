#include "engine/Utf16Text.h"

#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// UTF-16 bytes of `units` in one byte order.
std::string Bytes(std::u16string_view units, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

struct Decoded {
    std::string text;
    std::string failure; // the message with the file name "f", or empty
    bool operator==(const Decoded&) const = default;
};

Decoded Decode(const std::string& bytes, bool bigEndian, std::size_t pieceSize) {
    TUtf16Decoder decoder(bigEndian);
    Decoded decoded;
    for (std::size_t at = 0; at < bytes.size() && !decoder.Stopped(); at += pieceSize)
        decoded.text += decoder.Add(std::string_view(bytes).substr(at, pieceSize));
    decoder.Finish();
    try {
        if (decoder.Failure())
            decoder.Failure().Throw("f");
    } catch (const Exception& e) {
        decoded.failure = e.what();
    }
    return decoded;
}

// Whatever the pieces (one byte at a time halves every unit, three bytes split pairs), the text and the
// failure's line and column come out the same, in both byte orders.
TEST(Utf16Decoder, TextAndFailuresWhereverThePiecesBreak) {
    struct Case {
        std::u16string units;
        std::string oddByte; // appended after the units
        Decoded decoded;
    };
    const std::vector<Case> cases = {
        {u"", "", {}},
        {u"a=1\r\nb\r", "", {"a=1\r\nb\r", ""}},
        {u"ab\0\xD800z"s, "", {"ab\0"s, ""}}, // U+0000 ends the content: nothing after it counts
        {u"ab\r\n\r\ncd",
         "x",
         {"ab\r\n\r\ncd", "File \"f\", line 3, column 3: the UTF-16 text ends in "
                          "the middle of a character (an odd number of bytes)"}},
        {u"a\n\rb\xD800z",
         "",
         {"a\n\rb", "File \"f\", line 3, column 2: an unpaired UTF-16 surrogate U+D800"}},
        {u"\xDC00", "", {"", "File \"f\", line 1, column 1: an unpaired UTF-16 surrogate U+DC00"}},
        {u"x\U0001F600\xD83D", "", {"", ""}}, // the pair converts or not as the 8-bit text holds it
    };
    for (const Case& c : cases) {
        for (const bool bigEndian : {false, true}) {
            const std::string bytes = Bytes(c.units, bigEndian) + c.oddByte;
            const Decoded whole = Decode(bytes, bigEndian, std::size_t{1} << 16);
            if (!c.decoded.failure.empty() || !c.decoded.text.empty() || c.units.empty())
                EXPECT_EQ(whole, c.decoded) << testing::PrintToString(bytes);
            else
                EXPECT_TRUE(whole.failure.starts_with("File \"f\", line 1, column ")) << whole.failure;
            for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}})
                EXPECT_EQ(Decode(bytes, bigEndian, pieceSize), whole)
                    << testing::PrintToString(bytes) << " in pieces of " << pieceSize;
        }
    }
}

TEST(Utf16Encoder, WritesTheMarkFirstInItsByteOrder) {
    TUtf16Encoder little(false);
    EXPECT_EQ(little.Encode("a=1\r\n"), "\xFF\xFE"
                                        "a\0=\0"
                                        "1\0\r\0\n\0"s);
    EXPECT_EQ(little.Encode("b\n"), "b\0\n\0"s);
    TUtf16Encoder big(true);
    EXPECT_EQ(big.Encode(""), "\xFE\xFF"); // an empty output still carries its mark
    EXPECT_EQ(big.Encode("b\n"), "\0b\0\n"s);
    EXPECT_FALSE(big.Failure());
}

} // namespace
