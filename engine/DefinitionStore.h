// The definitions in the order they were added, with keys unique without regard to letter case.
//
// Lookups are the hot path of every template, so the store is laid out for them: keys and values sit
// side by side in one text, and two open-addressing indexes map a hash to an entry. The index on the
// key as written answers the common case, a key written exactly as it was defined, without folding:
// that entry is the one equal key there can be. The index on the folded key (equal exactly when the
// keys are equal without regard to case) finds the same entry a search from the first key would find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TDefinitionStore {
public:
    // Makes room for `count` more definitions whose keys and values take `bytes` in all.
    void Reserve(std::size_t count, std::size_t bytes);
    // Adds the definition; false (and nothing added) when an equal key is stored already.
    bool Add(std::string_view key, std::string_view value);
    // The index of the entry whose key is equal to `key`, or -1.
    std::ptrdiff_t Find(std::string_view key) const;
    std::size_t Count() const { return Entries.size(); }
    std::string_view Key(std::size_t index) const;
    std::string_view Value(std::size_t index) const;
    // True when the entry's value is not empty and its key names a secret (engine/SecretKeys.h).
    bool HoldsSecret(std::size_t index) const { return Entries[index].secret; }

private:
    // Maps hashes to entries; linear probing in a power-of-two table kept at most half full.
    class THashIndex {
    public:
        // The entry with this hash for which `isMatch(entry)` holds, or -1.
        template <class Match> std::ptrdiff_t Find(std::uint64_t hash, Match isMatch) const;
        // Files the entry under the hash; `hashOf(entry)` gives every stored entry's hash when it grows.
        template <class HashOf> void Insert(std::uint64_t hash, std::size_t entry, HashOf hashOf);
        // Grows the table, if needed, so that `entries` fit without growing again.
        template <class HashOf> void Reserve(std::size_t entries, HashOf hashOf);

    private:
        struct Slot {
            std::uint32_t tag = 0;   // high half of the hash, to pass over most others without a look
            std::uint32_t entry = 0; // entry + 1; 0 marks an empty slot
        };
        void Place(std::uint64_t hash, std::size_t entry);
        std::vector<Slot> Slots;
        std::size_t Used = 0;
    };

    struct Entry {
        std::size_t offset = 0;       // of the key in Text; the value follows it
        std::size_t foldedOffset = 0; // of the folded key in FoldedText
        std::uint32_t keyLength = 0;
        std::uint32_t valueLength = 0;
        std::uint32_t foldedLength = 0;
        bool secret = false;
    };
    std::string_view FoldedKey(std::size_t index) const;

    std::string Text;       // each entry's key, then its value
    std::string FoldedText; // each entry's folded key: read only when a key is written in another case
    std::vector<Entry> Entries;
    THashIndex ExactIndex;
    THashIndex FoldedIndex;
};
