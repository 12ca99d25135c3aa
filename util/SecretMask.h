// The secret values a run has met, and console lines with them hidden.
#pragma once

#include "util/SecretShapes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What the console shows in place of a secret value.
inline constexpr std::string_view MaskedValue = "********";

// Secret values, each hidden wherever it stands in a console line, and secrets known by their shape
// (util/SecretShapes.h). Shorter values would hide common bytes of unrelated text, so they are only
// ever hidden where a whole value is shown.
class TSecretMask {
public:
    static constexpr std::size_t MinLength = 4;

    // Remembers the value, and each line of a value of several lines, so that a line of it is hidden
    // wherever it is shown; one shorter than MinLength is left out.
    void Add(std::string_view value);
    // The line with every occurrence of a remembered value and every secret of a known shape replaced
    // by "********"; overlapping ones give one "********".
    std::string Apply(std::string_view line) const;
    // The first `shown` bytes of `text` masked as Apply masks them, where a secret that the cut splits
    // is hidden too: a shown text that ends in the start of a secret of `text` ends in "********".
    std::string ApplyToCut(std::string_view text, std::size_t shown) const;

private:
    // The parts of the text that hold a remembered value or a secret of a known shape, by their start.
    std::vector<TTextRange> SecretParts(std::string_view text) const;
    // Remembers the value as it is.
    void AddWhole(std::string_view value);
    // The end of the longest value that stands at `at` in the line, or 0.
    std::size_t MatchEnd(std::string_view line, std::size_t at) const;

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_set<std::string, TextHash, std::equal_to<>> Values;
    // The lengths of the values, by their first MinLength bytes: a line is looked up only where a value
    // can begin, and only in the lengths that the values beginning so have.
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> LengthsByHead;
    // One bit for each head hash that some value has: most positions of a line are passed over on it.
    std::vector<std::uint64_t> HeadFilter = std::vector<std::uint64_t>(1024);
};
