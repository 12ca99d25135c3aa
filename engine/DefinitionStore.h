// The definitions in the order they were added, with keys unique without regard to letter case.
// A hash index on the folded key finds exactly the entry a search from the first key would find; a
// second index on the key as written answers the common case, a key written exactly as it was
// defined, without folding: that entry is the one equal key there can be.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TDefinitionStore {
public:
    // Adds the definition; false (and nothing added) when an equal key is stored already.
    bool Add(const std::string& key, const std::string& value);
    // The index of the entry whose key is equal to `key`, or -1.
    std::ptrdiff_t Find(std::string_view key) const;
    std::size_t Count() const { return Keys.size(); }
    const std::string& Key(std::size_t index) const { return Keys[index]; }
    const std::string& Value(std::size_t index) const { return Values[index]; }
    // True when the entry's value is not empty and its key names a secret (engine/SecretKeys.h).
    bool HoldsSecret(std::size_t index) const { return Secrets[index] != 0; }

private:
    std::vector<std::string> Keys;
    std::vector<std::string> Values;
    std::vector<char> Secrets;
    // Lets the exact index be searched with a string_view, without a copy of the key.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::size_t> Index;                                   // folded key -> entry
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> ExactIndex; // key -> entry
};
