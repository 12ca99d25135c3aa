#include "engine/PieceBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes that differ from one position to the next, so a run copied to the wrong place shows.
std::string Bytes(std::size_t size, char first) {
    std::string run(size, '\0');
    for (std::size_t at = 0; at < size; ++at)
        run[at] = static_cast<char>(first + at % 23);
    return run;
}

// Runs appended one after the other, across every way the buffer can grow: a run that fits, one
// larger than the free room but within twice the capacity, and one larger than twice the capacity,
// on an empty and on a non-empty buffer. Under the sanitizers a growth that is too small is a fault.
TEST(PieceBuffer, KeepsEveryRunWhateverItsSizeAgainstTheFreeRoom) {
    const std::vector<std::vector<std::size_t>> cases = {
        {3, 4, 1},     // fits
        {5, 20},       // larger than the free room and than twice the capacity
        {7, 6},        // larger than the free room, within twice the capacity
        {0, 100},      // an empty buffer outgrown at once
        {8, 0, 9, 33}, // full, then nothing, then more than the room, then a run past the short copies
        {1, 2, 4, 8, 16, 32, 64, 128},
    };
    for (const auto& sizes : cases) {
        TPieceBuffer buffer(8);
        std::string expected;
        char first = 'a';
        for (std::size_t size : sizes) {
            const std::string run = Bytes(size, first++);
            buffer.Append(run);
            expected += run;
            ASSERT_EQ(buffer.View(), expected) << "after a run of " << size;
        }
    }
}

TEST(PieceBuffer, RoomThenAdvanceKeepsWhatWasWrittenAndTruncateDropsTheEnd) {
    TPieceBuffer buffer(4);
    buffer.Append("abc");
    char* room = buffer.Room(10); // more than the free room of a non-empty buffer
    for (int at = 0; at < 10; ++at)
        room[at] = static_cast<char>('0' + at);
    buffer.Advance(10);
    EXPECT_EQ(buffer.View(), "abc0123456789");
    EXPECT_EQ(buffer.ViewFrom(3), "0123456789");
    buffer.Truncate(5);
    buffer.Append("!");
    EXPECT_EQ(buffer.View(), "abc01!");
    buffer.Clear();
    EXPECT_EQ(buffer.Size(), 0u);
}

} // namespace
