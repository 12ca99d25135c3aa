// The definitions in the order they were added, with keys unique without regard to letter case.
//
// Lookups are the hot path of every template and loading many definitions is bounded by the memory it
// touches, so the store is laid out for both: each entry's key and value sit side by side in one text,
// followed by its folded key only where that differs from the key, and two open-addressing indexes map
// a hash to an entry. The folded index holds every entry under its folded key (equal exactly when the
// keys are equal without regard to case); a key written in folded form finds its entry there without
// being folded. The exact index holds only the entries whose key is not in folded form: a mixed-case
// placeholder then needs no folding, which is most of a lookup's cost (bench: ExpandMixedCaseKeys).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A key with its folded form and hash worked out. Preparing keys a few definitions ahead of adding
// them lets the store fetch their index slots in the meantime: with many definitions, waiting for
// those slots is most of the cost (100,000 definitions load in a sixth less time).
struct TDefinitionKey {
    std::string text;
    std::string folded;
    std::uint64_t foldedHash = 0;
};

class TDefinitionStore {
public:
    // Folds and hashes the key, and starts fetching the index slot it will be looked up in.
    TDefinitionKey PrepareKey(std::string key) const;
    // Makes room for `count` more definitions whose keys and values take `bytes` in all.
    void Reserve(std::size_t count, std::size_t bytes);
    // What a definition is besides its key and value.
    enum class TKind { Plain, Secret, Ambiguous };
    // Adds the definition: a Secret value is kept from the console; an Ambiguous key stands for several
    // different values, and its value names where they came from. False (and nothing added) when an
    // equal key is stored already.
    bool Add(const TDefinitionKey& key, std::string_view value, TKind kind = TKind::Plain);
    // Gives the entry a new value, `secret` as for Add, and no longer Ambiguous; its key and its place
    // in the order stay.
    void Replace(std::size_t index, std::string_view value, bool secret);
    // The index of the entry whose key is equal to `key`, or -1.
    std::ptrdiff_t Find(std::string_view key) const;
    std::size_t Count() const { return Entries.size(); }
    // Defined here: every placeholder filled takes the value, and every lookup compares a key.
    std::string_view Key(std::size_t index) const {
        const Entry& entry = Entries[index];
        return std::string_view(Text.data() + entry.offset, entry.keyLength);
    }
    std::string_view Value(std::size_t index) const {
        const Entry& entry = Entries[index];
        return std::string_view(Text.data() + entry.offset + entry.keyLength, entry.valueLength);
    }
    // True when the entry was added as a secret.
    bool HoldsSecret(std::size_t index) const { return Entries[index].secret; }
    // True when the entry was added as Ambiguous: no value fills its placeholder.
    bool IsAmbiguous(std::size_t index) const { return Entries[index].ambiguous; }

private:
    // Maps hashes to entries: linear probing in a table kept at most two thirds full. An entry's home
    // slot is its tag scaled to the table, so growing never rehashes keys and keeps the slots' order.
    class THashIndex {
    public:
        // The entry with this hash for which `isMatch(entry)` holds, or -1.
        template <class Match> std::ptrdiff_t Find(std::uint64_t hash, Match isMatch) const;
        void Insert(std::uint64_t hash, std::size_t entry);
        // Grows the table, if needed, so that `entries` fit without growing again.
        void Reserve(std::size_t entries);
        // Starts fetching the slot where a search for the hash begins.
        void Prefetch(std::uint64_t hash) const;

    private:
        struct Slot {
            std::uint32_t tag;   // top half of the hash, to pass over most others without a look
            std::uint32_t entry; // entry + 1; 0 marks an empty slot
        };
        struct FreeSlots {
            void operator()(Slot* slots) const { std::free(slots); }
        };
        std::size_t HomeOf(std::uint32_t tag) const {
            return static_cast<std::size_t>((std::uint64_t{tag} * Size) >> 32);
        }
        std::size_t NextOf(std::size_t at) const { return at + 1 == Size ? 0 : at + 1; }
        void Place(Slot slot);
        // Zeroed by calloc: a large table is fresh memory, so slots never written cost nothing.
        std::unique_ptr<Slot[], FreeSlots> Slots;
        std::size_t Size = 0;
        std::size_t Used = 0;
    };

    // Sixteen bytes: with many definitions, the memory first touched costs more than the work.
    struct Entry {
        std::uint32_t offset = 0; // of the key in Text; the value follows it, then the folded key if any
        std::uint32_t keyLength = 0;
        std::uint32_t valueLength : 31 = 0;
        std::uint32_t secret : 1 = 0;
        std::uint32_t foldedLength : 30 = 0;
        std::uint32_t keyFolded : 1 = 0; // the key is its own folded form, which is not stored again
        std::uint32_t ambiguous : 1 = 0;
    };
    std::string_view FoldedKey(std::size_t index) const {
        const Entry& entry = Entries[index];
        if (entry.keyFolded)
            return Key(index);
        return std::string_view(Text.data() + entry.offset + entry.keyLength + entry.valueLength,
                                entry.foldedLength);
    }

    std::string Text;
    std::vector<Entry> Entries;
    THashIndex FoldedIndex;
    THashIndex ExactIndex;
};
