#include "engine/ByteOrderMark.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Outcome {
    std::string passed; // the content handed on
    bool refused = false;
    bool operator==(const Outcome&) const = default;
};

// The reader fed `content` in pieces of `pieceSize` bytes, then finished.
Outcome Read(const std::string& content, bool keepUtf8Mark, std::size_t pieceSize) {
    TByteOrderMarkReader reader(keepUtf8Mark);
    Outcome outcome;
    for (std::size_t at = 0; at < content.size(); at += pieceSize)
        outcome.passed += reader.Add(std::string_view(content).substr(at, pieceSize));
    outcome.passed += reader.Finish();
    outcome.refused = reader.Refused();
    return outcome;
}

// Whatever the pieces (a pipe may hand over one byte at a time), the start is judged the same.
TEST(ByteOrderMark, MarksAreFoundWhereverThePiecesBreak) {
    struct Case {
        std::string content;
        Outcome kept;    // a template: a UTF-8 mark stays
        Outcome dropped; // a definition file: a UTF-8 mark goes
    };
    const std::vector<Case> cases = {
        {"", {""}, {""}},
        {"name=x\n", {"name=x\n"}, {"name=x\n"}},
        {"\xEF\xBB\xBFname=x\n", {"\xEF\xBB\xBFname=x\n"}, {"name=x\n"}},
        {"\xEF\xBB\xBF", {"\xEF\xBB\xBF"}, {""}},
        {"\xEF\xBB", {"\xEF\xBB"}, {"\xEF\xBB"}}, // too short to be a mark
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", {"\xEF\xBB\xBF\xEF\xBB\xBFx"}, {"\xEF\xBB\xBFx"}}, // only one mark goes
        {"\xFF\xFEn\0a\0"s, {"n\0a\0"s}, {"n\0a\0"s}}, // UTF-16: the text after the mark
        {"\xFF\xFE", {""}, {""}},                      // an empty UTF-16 file
        {"\xFE\xFF\0n"s, {"\0n"s}, {"\0n"s}},
        {"\xFF\xFE\0\0n\0\0\0"s, {"", true}, {"", true}},
        {"\0\0\xFE\xFF\0\0\0n"s, {"", true}, {"", true}},
        {"\0\0\xFEx"s, {"\0\0\xFEx"s}, {"\0\0\xFEx"s}}, // no mark: the NUL ends the content later
        {"\xFFx", {"\xFFx"}, {"\xFFx"}},
    };
    for (const Case& c : cases) {
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
            EXPECT_EQ(Read(c.content, true, pieceSize), c.kept)
                << testing::PrintToString(c.content) << pieceSize;
            EXPECT_EQ(Read(c.content, false, pieceSize), c.dropped)
                << testing::PrintToString(c.content) << pieceSize;
        }
    }
}

} // namespace
