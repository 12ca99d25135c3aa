/*
 * Tests splitting text into lines and reading and writing line files. Splitting is checked in
 * memory through Split, while the file tests use a temporary folder that the fixture creates
 * before each test and removes afterwards.
 */
#include "engine/LineFile.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Copies each line into a string of its own, so the result does not depend on the content staying
// alive.
Lines Split(std::string_view content) {
    Lines lines;
    ForEachLine(content, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TEST(LineFile, EveryLineEndStyleEndsOneLine) {
    // A zero byte ends the content, even when more lines follow. Those two cases give an explicit
    // length, because a string built from the bare literal would stop at the zero byte. Note that
    // a lone line break yields one empty line, but empty content yields none.
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"", {}},
        {"\r\n", {""}},
        {"abc", {"abc"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},   // LF then CR ends two lines
        {"a\r\r\nb", {"a", "", "b"}}, // CR, then CR LF
        {"a\n\n", {"a", ""}},         // the final break adds no line
        {std::string("ab\0cd\nef", 8), {"ab"}},
        {std::string("\0abc", 4), {}},
    };
    for (const auto& [content, expected] : cases)
        EXPECT_EQ(Split(content), expected) << testing::PrintToString(content);
}

class LineFileOnDisk : public testing::Test {
protected:
    // The fixture object's address goes into the name, so two fixtures alive in one process get
    // different folders.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("fillvar-linefile-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Name(const char* file) const { return (folder / file).string(); }
    std::string Content(const char* file) const {
        // Binary mode keeps the stream from translating line ends, so the test sees the bytes as
        // stored.
        std::ifstream in(Name(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(LineFileOnDisk, WritesEveryLineWithCrLfAndReadsItBack) {
    WriteLineFile({"a", "", "c"}, Name("out.txt"));
    EXPECT_EQ(Content("out.txt"), "a\r\n\r\nc\r\n");
    EXPECT_EQ(ReadLineFile(Name("out.txt")), (Lines{"a", "", "c"}));
    // Writing over an existing file replaces it, and an empty list leaves an empty file.
    WriteLineFile({}, Name("out.txt"));
    EXPECT_EQ(Content("out.txt"), "");
}

TEST_F(LineFileOnDisk, MissingFileFailsWithItsAbsoluteNameAndTheSystemText) {
    try {
        ReadLineFile(Name("missing.txt"));
        FAIL() << "no exception";
    } catch (const EFOpenError& failure) {
        const std::string message = failure.Message();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(message.rfind("Cannot open file \"" + Name("missing.txt") + "\". ", 0), 0u) << message;
        EXPECT_NE(message.back(), '.');
        // Longer than the fixed wording plus the name, so some system text must follow.
        EXPECT_GT(message.size(), std::string("Cannot open file \"\". ").size() + Name("missing.txt").size());
    }
}

TEST_F(LineFileOnDisk, MissingFolderCannotBeCreated) {
    // Missing parent folders are not created on the way, and an empty name fails in the same
    // manner.
    EXPECT_THROW(WriteLineFile({"x"}, Name("no/such/folder.txt")), EFCreateError);
    EXPECT_THROW(WriteLineFile({"x"}, ""), EFCreateError);
}

} // namespace
