/*
 * Checks how a command line is split into arguments. NextArgument is the single step: it skips
 * separators, measures or copies one argument and leaves the cursor behind it. ArgumentCount,
 * ArgumentText and SplitCommandLine are compared on the same table, where only SplitCommandLine
 * returns the program name. The last test adds a lead-byte function for double-byte code pages.
 */
#include "os/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    std::string commandLine;
    std::vector<std::string> arguments; // after argument 0
};

// Before a quote, backslashes count in pairs: three and a quote give one backslash and a literal
// quote, four and a quote give two backslashes and a quote that toggles quoting. Elsewhere they
// stay as they are. An unclosed quote runs to the end of the text. The control-character row is
// written in pieces because a hex escape would otherwise take the following "a" or "b" as another
// digit.
const std::vector<SplitCase> SplitCases = {
    {"fillvar in.txt out.txt -Ddef=a.txt", {"in.txt", "out.txt", "-Ddef=a.txt"}},
    {"fillvar -C\"echo ${x.y} done\"", {"-Cecho ${x.y} done"}},
    {"fillvar -D\"def=my file.txt\"", {"-Ddef=my file.txt"}},
    {"fillvar \"C:\\Program Files\\a.txt\" b.txt", {"C:\\Program Files\\a.txt", "b.txt"}},
    {"fillvar \"C:\\dir\\\\\" out", {"C:\\dir\\", "out"}},
    {"fillvar \"C:\\dir\\\" out", {"C:\\dir\" out"}},
    {"fillvar a\\\\\\\"b", {"a\\\"b"}},
    {"fillvar a\\\\\\\\\"b c\"", {"a\\\\b c"}},
    {"fillvar a\\b\\\\c", {"a\\b\\\\c"}},
    {"fillvar -C\"cmd /c echo \\\"hi\\\"\"", {"-Ccmd /c echo \"hi\""}},
    {"fillvar \"\" x", {"", "x"}},
    {"fillvar \"\"\"\"", {""}},
    {"fillvar \"a\"\"b\"", {"ab"}},
    {"fillvar a\"b c\"d", {"ab cd"}},
    {"fillvar \"a b", {"a b"}},
    {"fillvar\ta\tb", {"a", "b"}},
    {"   \"C:\\my tools\\fillvar.exe\"   x   ", {"x"}},
    {"fillvar    ", {}},
    {"fillvar", {}},
    {"fillvar a\\", {"a\\"}}, // a backslash run at the very end stays
    {"fillvar \x01"
     "a\x1f"
     "b",
     {"a", "b"}}, // every control character separates
};

TEST(CommandLine, SplitsEveryRowOfTheTable) {
    for (const SplitCase& row : SplitCases) {
        SCOPED_TRACE(row.commandLine);
        const int count = static_cast<int>(row.arguments.size());
        EXPECT_EQ(ArgumentCount(row.commandLine.c_str()), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(ArgumentText(row.commandLine.c_str(), i + 1),
                      row.arguments[static_cast<std::size_t>(i)]);
        // One index past the last argument gives an empty text, the same as a real empty argument;
        // only the count tells them apart.
        EXPECT_EQ(ArgumentText(row.commandLine.c_str(), count + 1), "");
        const std::vector<std::string> all = SplitCommandLine(row.commandLine.c_str());
        // The extra element is the program name. The size must be right before begin() + 1 is used
        // below.
        ASSERT_EQ(all.size(), row.arguments.size() + 1);
        EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end()), row.arguments);
    }
}

TEST(CommandLine, QuotedProgramPathIsOneArgument) {
    const char* line = "\"C:\\my tools\\fillvar.exe\" x";
    EXPECT_EQ(SplitCommandLine(line).front(), "C:\\my tools\\fillvar.exe");
}

TEST(CommandLine, ScannerStepReportsLengthAndLeavesCursorOnSeparator) {
    const char* text = "  ab\"c d\"e  rest";
    const char* cursor = text;
    std::size_t length = 99;
    // Without a buffer the step only measures. Quotes are not counted, so the eight bytes from
    // offset 2 to 9 give a length of 6.
    ASSERT_TRUE(NextArgument(cursor, nullptr, &length));
    EXPECT_EQ(length, 6u); // abc de
    EXPECT_EQ(cursor - text, 10);

    const char* copyCursor = text;
    // The buffer gets exactly the measured length, and a leftover '#' would show that the copy
    // wrote less than was measured.
    std::string copy(length, '#');
    std::size_t copied = 0;
    ASSERT_TRUE(NextArgument(copyCursor, copy.data(), &copied));
    EXPECT_EQ(copy, "abc de");
    EXPECT_EQ(copied, length);
    EXPECT_EQ(copyCursor, cursor);
}

TEST(CommandLine, ScannerStepAtTheEndOrWithoutTextGivesFalse) {
    const char* blanks = "   ";
    const char* cursor = blanks;
    std::size_t length = 5;
    EXPECT_FALSE(NextArgument(cursor, nullptr, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(*cursor, '\0');

    const char* nowhere = nullptr;
    length = 5;
    EXPECT_FALSE(NextArgument(nowhere, nullptr, &length));
    EXPECT_EQ(length, 0u);
}

TEST(CommandLine, IndexZeroOrBelowGivesNothingFromTheText) {
    // Index 0 does not give the program name here, although argument 0 exists in the text.
    EXPECT_EQ(ArgumentText("fillvar a", 0), "");
    EXPECT_EQ(ArgumentText("fillvar a", -3), "");
}

// A code page where 0x81 to 0x9F lead a double-byte character.
bool IsTestLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0x9F;
}

TEST(CommandLine, SecondByteOfDoubleByteCharacterIsNeverAQuoteOrBackslash) {
    // 0x81 '"' is one character: the quote inside it neither opens quoting nor ends anything.
    const std::string quoteTrail = "fillvar a\x81\"b c";
    EXPECT_EQ(ArgumentCount(quoteTrail.c_str(), IsTestLeadByte), 2);
    // The quote byte stays in the argument as half of a character, and the blank after "b" still
    // separates.
    EXPECT_EQ(ArgumentText(quoteTrail.c_str(), 1, IsTestLeadByte), "a\x81\"b");

    // 0x81 '\' followed by '"': the backslash belongs to the character, so the quote toggles quoting.
    const std::string backslashTrail = "fillvar \x81\\\"x y\"";
    EXPECT_EQ(ArgumentCount(backslashTrail.c_str(), IsTestLeadByte), 1);
    EXPECT_EQ(ArgumentText(backslashTrail.c_str(), 1, IsTestLeadByte), "\x81\\x y");

    // Without lead bytes the same text reads the backslash as escaping the quote.
    EXPECT_EQ(ArgumentText(backslashTrail.c_str(), 1), "\x81\"x");
}

} // namespace
