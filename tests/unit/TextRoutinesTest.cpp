/*
 * Pins down padding and trimming of byte strings by fixed examples, including empty input and
 * input already at or past the width.
 */
#include "util/TextRoutines.h"

#include <gtest/gtest.h>

TEST(TextRoutines, PadRightFillsToWidthAndNeverCuts) {
    EXPECT_EQ(PadRight("db.name", 10), "db.name   ");
    EXPECT_EQ(PadRight("", 3), "   ");
    EXPECT_EQ(PadRight("exactly", 7), "exactly");
    EXPECT_EQ(PadRight("longer text", 4), "longer text");
}

TEST(TextRoutines, TrimBlanksRemovesControlCharactersButKeepsHighBytes) {
    EXPECT_EQ(TrimBlanks("\t a b \r\n"), "a b");
    // The explicit length 4 counts the bytes 01, 1F, x and 20.
    EXPECT_EQ(TrimBlanks(std::string("\x01\x1f"
                                     "x"
                                     "\x20",
                                     4)),
              "x");
    EXPECT_EQ(TrimBlanks(" \t "), "");
    EXPECT_EQ(TrimBlanks(""), "");
    // Byte A0 is negative where char is signed, so trimming must not take it for a value below the
    // blank.
    EXPECT_EQ(TrimBlanks("\xa0"
                         "v"
                         "\x7f"),
              "\xa0"
              "v"
              "\x7f"); // no-break space and DEL stay
}
