#include "engine/DefinitionStore.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Room is guessed from a file's size, which may be more than the address space holds (a sparse file, a
// 32-bit process): such a guess is not taken, and the store fills as it would without one.
TEST(DefinitionStore, RoomBeyondTheAddressSpaceIsNotReserved) {
    TDefinitionStore store;
    store.Reserve(SIZE_MAX / 2, SIZE_MAX / 2);
    store.Reserve(1, SIZE_MAX / 3);
    store.Reserve(SIZE_MAX / 8 + 1, 0); // its room in entries would wrap around 64 bits to nothing
    EXPECT_TRUE(store.Add(store.PrepareKey("k.x"), "1", false));
    EXPECT_FALSE(store.Add(store.PrepareKey("K.X"), "2", false));
    EXPECT_EQ(store.Find("k.X"), 0);
    EXPECT_EQ(store.Value(0), "1");
}

} // namespace
