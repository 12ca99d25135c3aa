#include "engine/DefinitionStore.h"

#include "os/Platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ULL;

std::uint64_t Load64(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t Load32(const char* bytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Each step multiplies, which carries every bit into the top half, then folds the top half down so
// the next word meets all of it.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * Multiplier;
    return hash ^ (hash >> 32);
}

// A key is hashed a word of 8 bytes at a time, its last word overlapping the one before: most keys
// take one or two steps. The top half, where the index takes its tags and home slots from, depends on
// every byte.
inline std::uint64_t HashOf(std::string_view text) {
    const char* at = text.data();
    std::size_t left = text.size();
    std::uint64_t hash = (left + 1) * Multiplier;
    if (left >= 8) {
        for (; left > 8; at += 8, left -= 8)
            hash = Mix(hash, Load64(at));
        hash = Mix(hash, Load64(at + left - 8));
    } else if (left >= 4) {
        hash = Mix(hash, Load32(at) | (Load32(at + left - 4) << 32));
    } else if (left > 0) {
        const auto byte = [&](std::size_t index) {
            return std::uint64_t{static_cast<unsigned char>(at[index])};
        };
        hash = Mix(hash, byte(0) | (byte(left / 2) << 8) | (byte(left - 1) << 16));
    }
    return hash * Multiplier;
}

// The same bytes: keys are short, so two overlapping word loads compare most of them without a call.
inline bool SameText(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    if (size > 16)
        return std::memcmp(a.data(), b.data(), size) == 0;
    if (size >= 8)
        return ((Load64(a.data()) ^ Load64(b.data())) |
                (Load64(a.data() + size - 8) ^ Load64(b.data() + size - 8))) == 0;
    if (size >= 4)
        return ((Load32(a.data()) ^ Load32(b.data())) |
                (Load32(a.data() + size - 4) ^ Load32(b.data() + size - 4))) == 0;
    for (std::size_t at = 0; at < size; ++at)
        if (a[at] != b[at])
            return false;
    return true;
}

std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

// A table of at most 2^32 slots, and fewer where a size_t could not count them.
constexpr std::size_t MaxEntries = std::min<std::uint64_t>(std::uint64_t{1} << 31, SIZE_MAX / 4);

// Entries keep offsets and lengths in 32 or 31 bits; more than that is refused, never cut.
std::uint32_t CheckedLength(std::size_t length, std::uint32_t limit) {
    if (length > limit)
        throw std::length_error("definitions too long");
    return static_cast<std::uint32_t>(length);
}
constexpr std::uint32_t Max31 = 0x7FFFFFFF;
constexpr std::uint32_t Max30 = 0x3FFFFFFF;

// Address space an entry takes beyond its text: the entry itself and a slot of 8 bytes in each of the
// two indexes, which are kept at most two thirds full.
constexpr std::uint64_t RoomPerEntry = 16 + 2 * 8 * 3 / 2;

// Makes room for `size` elements, at least doubling the room when it grows: many small reservations,
// one for each of many files, then cost as much in all as one large one.
template <class Container> void ReserveAtLeast(Container& container, std::size_t size) {
    if (size > container.capacity())
        container.reserve(std::max(size, std::min(2 * container.capacity(), container.max_size())));
}

} // namespace

template <class Match>
std::ptrdiff_t TDefinitionStore::THashIndex::Find(std::uint64_t hash, Match isMatch) const {
    if (Used == 0)
        return -1;
    const std::uint32_t tag = TagOf(hash);
    for (std::size_t at = HomeOf(tag);; at = NextOf(at)) {
        const Slot& slot = Slots[at];
        if (slot.entry == 0)
            return -1;
        if (slot.tag == tag && isMatch(slot.entry - 1))
            return static_cast<std::ptrdiff_t>(slot.entry - 1);
    }
}

void TDefinitionStore::THashIndex::Reserve(std::size_t entries) {
    if (entries > MaxEntries)
        throw std::length_error("too many definitions");
    std::size_t size = std::max<std::size_t>(64, entries + entries / 2);
    if (size <= Size)
        return;
    // At least double: many small reservations, one for each of many files, stay linear in all.
    size = std::max(size, std::min<std::size_t>(2 * Size, MaxEntries + MaxEntries / 2));
    std::unique_ptr<Slot[], FreeSlots> old(static_cast<Slot*>(std::calloc(size, sizeof(Slot))));
    if (!old)
        throw std::bad_alloc();
    Os::PrefaultMemory(old.get(), size * sizeof(Slot)); // every page of the table gets slots
    old.swap(Slots);
    const std::size_t oldSize = Size;
    Size = size;
    Used = 0;
    // Slots lie in the order of their home slots, so moving them fills the new table front to back.
    for (std::size_t at = 0; at < oldSize; ++at)
        if (old[at].entry != 0)
            Place(old[at]);
}

void TDefinitionStore::THashIndex::Insert(std::uint64_t hash, std::size_t entry) {
    if (3 * (Used + 1) > 2 * Size)
        Reserve(2 * (Used + 1));
    Place(Slot{TagOf(hash), static_cast<std::uint32_t>(entry + 1)});
}

void TDefinitionStore::THashIndex::Prefetch(std::uint64_t hash) const {
    if (Size != 0)
        __builtin_prefetch(&Slots[HomeOf(TagOf(hash))]);
}

void TDefinitionStore::THashIndex::Place(Slot slot) {
    std::size_t at = HomeOf(slot.tag);
    while (Slots[at].entry != 0)
        at = NextOf(at);
    Slots[at] = slot;
    ++Used;
}

void TDefinitionStore::Reserve(std::size_t count, std::size_t bytes) {
    // The room is a guess from a file's size, which blank lines or a hole in a sparse file can make far
    // more than its definitions take. A guess beyond 4 GB or an eighth of the address space (512 MB in a
    // 32-bit process) is not taken, nor one the allocator cannot give: the store then grows as it fills,
    // and fails ("Out of memory") only if the definitions themselves do not fit.
    constexpr std::uint64_t Limit = std::min<std::uint64_t>(SIZE_MAX / 8, std::uint64_t{1} << 32);
    count = std::min(count, MaxEntries); // the store never holds more
    if (bytes > Limit / 4 || count > Limit / (2 * RoomPerEntry) ||
        2 * std::uint64_t{bytes} + std::uint64_t{count} * RoomPerEntry > Limit)
        return;
    try {
        // Twice the bytes leaves room for folded keys; room never written takes address space, not memory.
        // Reserved and prefaulted at once, a large load neither copies what it has stored as it grows nor
        // faults page by page (bench: "fillvar -D 100,000 definitions").
        ReserveAtLeast(Text, Text.size() + 2 * bytes);
        ReserveAtLeast(Entries, Entries.size() + count);
        // Loading many definitions is bound by the first writes to this memory, one fault a page.
        Os::PrefaultMemory(Text.data() + Text.size(), bytes);
        Os::PrefaultMemory(Entries.data() + Entries.size(), count * sizeof(Entry));
        FoldedIndex.Reserve(Entries.size() + count);
        ExactIndex.Reserve(Entries.size() + count);
    } catch (const std::bad_alloc&) {
        // Only room was asked for: what the store holds is unchanged.
    }
}

TDefinitionKey TDefinitionStore::PrepareKey(std::string key) const {
    TDefinitionKey prepared;
    prepared.folded = Os::FoldedKey(key);
    prepared.foldedHash = HashOf(prepared.folded);
    prepared.text = std::move(key);
    FoldedIndex.Prefetch(prepared.foldedHash);
    return prepared;
}

bool TDefinitionStore::Add(const TDefinitionKey& key, std::string_view value, TKind kind) {
    const std::string& folded = key.folded;
    if (FoldedIndex.Find(key.foldedHash, [&](std::size_t entry) { return FoldedKey(entry) == folded; }) >= 0)
        return false;
    if (Entries.size() >= MaxEntries)
        throw std::length_error("too many definitions");

    Entry entry;
    entry.offset = CheckedLength(Text.size(), UINT32_MAX);
    entry.keyLength = CheckedLength(key.text.size(), UINT32_MAX);
    entry.valueLength = CheckedLength(value.size(), Max31);
    entry.secret = kind == TKind::Secret;
    entry.ambiguous = kind == TKind::Ambiguous;
    entry.keyFolded = folded == key.text;
    entry.foldedLength = entry.keyFolded ? 0 : CheckedLength(folded.size(), Max30);
    Text.append(key.text).append(value);
    if (!entry.keyFolded)
        Text.append(folded);
    const std::size_t index = Entries.size();
    Entries.push_back(entry);
    FoldedIndex.Insert(key.foldedHash, index);
    if (!entry.keyFolded)
        ExactIndex.Insert(HashOf(key.text), index);
    return true;
}

void TDefinitionStore::Replace(std::size_t index, std::string_view value, bool secret) {
    // The entry's texts are written anew at the end, where its value may take any length; the old
    // bytes stay unused. Replacing is rare (override files), so the store does not reclaim them.
    Entry& entry = Entries[index];
    std::string moved(Key(index));
    moved.append(value);
    if (!entry.keyFolded)
        moved.append(FoldedKey(index));
    entry.offset = CheckedLength(Text.size(), UINT32_MAX);
    entry.valueLength = CheckedLength(value.size(), Max31);
    entry.secret = secret;
    entry.ambiguous = false;
    Text.append(moved);
}

std::ptrdiff_t TDefinitionStore::Find(std::string_view key) const {
    if (Entries.empty())
        return -1; // a template filled from no definitions at all need fold none of its keys
    const std::uint64_t hash = HashOf(key);
    // The entry whose folded key is this key as written: the answer when its key is the same text, or
    // when this key is its own folded form.
    const std::ptrdiff_t asFolded =
        FoldedIndex.Find(hash, [&](std::size_t entry) { return SameText(FoldedKey(entry), key); });
    if (asFolded >= 0 && Entries[static_cast<std::size_t>(asFolded)].keyFolded)
        return asFolded;
    const std::ptrdiff_t exact =
        ExactIndex.Find(hash, [&](std::size_t entry) { return SameText(Key(entry), key); });
    if (exact >= 0)
        return exact;
    const std::string folded = Os::FoldedKey(key);
    if (folded == key)
        return asFolded; // its folded key was looked up above
    return FoldedIndex.Find(HashOf(folded), [&](std::size_t entry) { return FoldedKey(entry) == folded; });
}
