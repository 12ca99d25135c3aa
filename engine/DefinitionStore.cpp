#include "engine/DefinitionStore.h"

#include "engine/SecretKeys.h"
#include "os/OsServices.h"

#include <algorithm>
#include <functional>

namespace {
std::uint64_t HashOf(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}
} // namespace

template <class Match>
std::ptrdiff_t TDefinitionStore::THashIndex::Find(std::uint64_t hash, Match isMatch) const {
    if (Slots.empty())
        return -1;
    const std::size_t mask = Slots.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = Slots[at];
        if (slot.entry == 0)
            return -1;
        if (slot.tag == tag && isMatch(slot.entry - 1))
            return static_cast<std::ptrdiff_t>(slot.entry - 1);
    }
}

template <class HashOf> void TDefinitionStore::THashIndex::Reserve(std::size_t entries, HashOf hashOf) {
    std::size_t size = Slots.empty() ? 64 : Slots.size();
    while (2 * entries > size)
        size *= 2;
    if (size == Slots.size())
        return;
    const std::size_t stored = Used;
    Slots.assign(size, Slot{});
    Used = 0;
    for (std::size_t entry = 0; entry < stored; ++entry)
        Place(hashOf(entry), entry);
}

template <class HashOf>
void TDefinitionStore::THashIndex::Insert(std::uint64_t hash, std::size_t entry, HashOf hashOf) {
    if (2 * (Used + 1) > Slots.size())
        Reserve(std::max<std::size_t>(2 * Used, Used + 1), hashOf);
    Place(hash, entry);
}

void TDefinitionStore::THashIndex::Place(std::uint64_t hash, std::size_t entry) {
    const std::size_t mask = Slots.size() - 1;
    std::size_t at = hash & mask;
    while (Slots[at].entry != 0)
        at = (at + 1) & mask;
    Slots[at] = Slot{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(entry + 1)};
    ++Used;
}

void TDefinitionStore::Reserve(std::size_t count, std::size_t bytes) {
    Text.reserve(Text.size() + bytes);
    FoldedText.reserve(FoldedText.size() + bytes);
    Entries.reserve(Entries.size() + count);
    ExactIndex.Reserve(Entries.size() + count, [this](std::size_t stored) { return HashOf(Key(stored)); });
    FoldedIndex.Reserve(Entries.size() + count,
                        [this](std::size_t stored) { return HashOf(FoldedKey(stored)); });
}

std::string_view TDefinitionStore::Key(std::size_t index) const {
    const Entry& entry = Entries[index];
    return std::string_view(Text).substr(entry.offset, entry.keyLength);
}

std::string_view TDefinitionStore::FoldedKey(std::size_t index) const {
    const Entry& entry = Entries[index];
    return std::string_view(FoldedText).substr(entry.foldedOffset, entry.foldedLength);
}

std::string_view TDefinitionStore::Value(std::size_t index) const {
    const Entry& entry = Entries[index];
    return std::string_view(Text).substr(entry.offset + entry.keyLength, entry.valueLength);
}

bool TDefinitionStore::Add(std::string_view key, std::string_view value) {
    const std::string folded = Os::FoldedKey(key);
    const std::uint64_t foldedHash = HashOf(folded);
    if (FoldedIndex.Find(foldedHash, [&](std::size_t entry) { return FoldedKey(entry) == folded; }) >= 0)
        return false;

    Entry entry;
    entry.offset = Text.size();
    entry.foldedOffset = FoldedText.size();
    entry.keyLength = static_cast<std::uint32_t>(key.size());
    entry.valueLength = static_cast<std::uint32_t>(value.size());
    entry.foldedLength = static_cast<std::uint32_t>(folded.size());
    entry.secret = !value.empty() && IsSecretKey(key);
    Text.append(key).append(value);
    FoldedText.append(folded);
    const std::size_t index = Entries.size();
    Entries.push_back(entry);
    // A growing index hashes the stored keys again rather than keep every hash.
    ExactIndex.Insert(HashOf(key), index, [this](std::size_t stored) { return HashOf(Key(stored)); });
    FoldedIndex.Insert(foldedHash, index, [this](std::size_t stored) { return HashOf(FoldedKey(stored)); });
    return true;
}

std::ptrdiff_t TDefinitionStore::Find(std::string_view key) const {
    if (Entries.empty())
        return -1;
    const std::ptrdiff_t exact =
        ExactIndex.Find(HashOf(key), [&](std::size_t entry) { return Key(entry) == key; });
    if (exact >= 0)
        return exact;
    const std::string folded = Os::FoldedKey(key);
    return FoldedIndex.Find(HashOf(folded), [&](std::size_t entry) { return FoldedKey(entry) == folded; });
}
