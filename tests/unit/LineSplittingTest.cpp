#include "engine/LineSplitting.h"
#include "TemporaryFolder.h"
#include "engine/DefinitionFile.h"
#include "engine/GeneratedOutput.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
// No secret is known: the names in messages are shown as they are.
const TSecretMask NoSecrets;

using Lines = std::vector<std::string>;

Lines Split(std::string_view content) {
    Lines lines;
    ForEachLine(content, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

const std::vector<std::pair<std::string, Lines>>& LineEndCases() {
    static const std::vector<std::pair<std::string, Lines>> cases = {
        {"", {}},
        {"\r\n", {""}},
        {"abc", {"abc"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},   // LF then CR ends two lines
        {"a\r\r\nb", {"a", "", "b"}}, // CR, then CR LF
        {"a\n\n", {"a", ""}},         // the final break adds no line
        {std::string("ab\0cd\nef", 8), {"ab"}},
        {std::string("\0abc", 4), {}},
        {"\r", {""}},
        {"\n\r\n\r", {"", "", ""}},
        {"ab\r\n\r\ncd\r", {"ab", "", "cd"}},
        {"a\rb\nc", {"a", "b", "c"}}, // an LF after a line that follows a CR ends that line
        {"a\rb", {"a", "b"}},         // a CR, then a last line without a line end
    };
    return cases;
}

TEST(LineSplitting, EveryLineEndStyleEndsOneLine) {
    for (const auto& [content, expected] : LineEndCases())
        EXPECT_EQ(Split(content), expected) << testing::PrintToString(content);
}

TEST(LineSplitting, LinesStoppedAfterEachLineAndResumedAreTheSame) {
    // A CR LF pair is passed whole before the rest is given back, and a NUL still ends the content.
    for (const auto& [content, expected] : LineEndCases()) {
        Lines lines;
        for (std::string_view rest = content; !rest.empty();)
            rest = ForEachLine(rest, [&](std::string_view line) {
                lines.emplace_back(line);
                return false;
            });
        EXPECT_EQ(lines, expected) << testing::PrintToString(content);
    }
}

// The lines of content that arrives in the given pieces.
Lines SplitPieces(const std::vector<std::string_view>& pieces) {
    Lines lines;
    const auto onLine = [&](std::string_view line) { lines.emplace_back(line); };
    TLineJoiner joiner;
    for (std::string_view piece : pieces)
        joiner.Add(piece, [&](std::string_view run) { ForEachLine(run, onLine); });
    ForEachLine(joiner.Rest(), onLine);
    return lines;
}

// Wherever the pieces break the content (between CR and LF, beside a NUL), the lines are the same.
TEST(LineSplitting, ContentInPiecesGivesTheSameLines) {
    for (const auto& [whole, expected] : LineEndCases()) {
        const std::string_view content = whole;
        for (std::size_t cut = 0; cut <= content.size(); ++cut) {
            for (std::size_t second = cut; second <= content.size(); ++second) {
                const std::vector<std::string_view> pieces = {
                    content.substr(0, cut), content.substr(cut, second - cut), content.substr(second)};
                EXPECT_EQ(SplitPieces(pieces), expected)
                    << testing::PrintToString(whole) << " cut at " << cut << " and " << second;
            }
        }
        std::vector<std::string_view> bytes;
        for (std::size_t at = 0; at < content.size(); ++at)
            bytes.push_back(content.substr(at, 1));
        EXPECT_EQ(SplitPieces(bytes), expected) << testing::PrintToString(whole) << " byte by byte";
    }
}

class FileLinesOnDisk : public testing::Test {
protected:
    std::filesystem::path folder = NewTemporaryFolder("fillvar-lines");
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Name(const char* file) const { return (folder / file).string(); }
    std::string Content(const char* file) const {
        std::ifstream in(Name(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The lines of a file as the loaders read them.
    Lines ReadLines(const std::string& name) const {
        Lines lines;
        TDefinitionFileText(Os::RealFiles(), NoSecrets, name).ForEachLine([&lines](std::string_view line) {
            lines.emplace_back(line);
        });
        return lines;
    }
};

// Written as output files are, then read back as definition files are.
TEST_F(FileLinesOnDisk, OutputWrittenWithCrLfReadsBackLineByLine) {
    {
        TGeneratedOutput output(Os::RealFiles(), NoSecrets, Name("out.txt"));
        output.Write("a\r\n");
        output.Finish("\r\nc\r\n");
    }
    EXPECT_EQ(Content("out.txt"), "a\r\n\r\nc\r\n");
    EXPECT_EQ(ReadLines(Name("out.txt")), (Lines{"a", "", "c"}));
    TGeneratedOutput(Os::RealFiles(), NoSecrets, Name("out.txt")).Finish("");
    EXPECT_EQ(Content("out.txt"), "");
    EXPECT_EQ(ReadLines(Name("out.txt")), Lines{});
}

// A file read in pieces: CR LF astride the first piece's end, a line longer than several pieces.
TEST_F(FileLinesOnDisk, LinesLongerThanAPieceAndBreaksAcrossPiecesReadWhole) {
    const std::string first(65535, 'x');
    const std::string second = "y" + std::string(200000, 'z');
    std::ofstream(Name("big.txt"), std::ios::binary) << first << "\r\n" << second << "\rw\n";
    EXPECT_EQ(ReadLines(Name("big.txt")), (Lines{first, second, "w"}));
}

TEST_F(FileLinesOnDisk, MissingFileFailsWithItsAbsoluteNameAndTheSystemText) {
    try {
        ReadLines(Name("missing.txt"));
        FAIL() << "no exception";
    } catch (const EFOpenError& failure) {
        const std::string message = failure.Message();
        EXPECT_EQ(message.rfind("Cannot open file \"" + Name("missing.txt") + "\". ", 0), 0u) << message;
        EXPECT_NE(message.back(), '.');
        EXPECT_GT(message.size(), std::string("Cannot open file \"\". ").size() + Name("missing.txt").size());
    }
}

// The failure to open is held past the pieces written after it and raised by Finish.
TEST_F(FileLinesOnDisk, MissingFolderCannotBeCreated) {
    for (const std::string& name : {Name("no/such/folder.txt"), std::string()}) {
        TGeneratedOutput output(Os::RealFiles(), NoSecrets, name);
        output.Write("a\r\n");
        EXPECT_TRUE(output.Failed()) << name;
        output.Write("b\r\n");
        EXPECT_THROW(output.Finish("c\r\n"), EFCreateError) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(Name("no")));
}

} // namespace
