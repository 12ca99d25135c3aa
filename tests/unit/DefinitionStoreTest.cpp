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
    EXPECT_TRUE(store.Add(store.PrepareKey("k.x"), "1"));
    EXPECT_FALSE(store.Add(store.PrepareKey("K.X"), "2"));
    EXPECT_EQ(store.Find("k.X"), 0);
    EXPECT_EQ(store.Value(0), "1");
}

// A replaced value may be longer or shorter than the old one; the key, its folded form (kept beside a
// mixed-case key) and the entries around it stay as they were.
TEST(DefinitionStore, ReplacedValueKeepsTheKeyAndItsNeighbours) {
    TDefinitionStore store;
    for (const char* key : {"a.Mixed", "a.lower", "a.last"})
        store.Add(store.PrepareKey(key), "old");
    store.Replace(0, "a much longer value than before", true);
    store.Replace(1, "", false);
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_EQ(store.Find("A.MIXED"), 0);
    EXPECT_EQ(store.Find("a.Mixed"), 0);
    EXPECT_EQ(store.Key(0), "a.Mixed");
    EXPECT_EQ(store.Value(0), "a much longer value than before");
    EXPECT_TRUE(store.HoldsSecret(0));
    EXPECT_EQ(store.Find("a.LOWER"), 1);
    EXPECT_EQ(store.Value(1), "");
    EXPECT_EQ(store.Value(2), "old");
    EXPECT_FALSE(store.Add(store.PrepareKey("A.mixed"), "x"));
}

} // namespace
