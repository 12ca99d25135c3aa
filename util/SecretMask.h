// The secret values a run has met, and console lines with them hidden.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What the console shows in place of a secret value.
inline constexpr std::string_view MaskedValue = "********";

// Secret values, each hidden wherever it stands in a console line. Shorter values would hide common
// bytes of unrelated text, so they are only ever hidden where a whole value is shown.
class TSecretMask {
public:
    static constexpr std::size_t MinLength = 4;

    // Remembers the value; one shorter than MinLength is left out.
    void Add(std::string_view value);
    // The line with every occurrence of a remembered value replaced by "********"; overlapping
    // occurrences give one "********".
    std::string Apply(std::string_view line) const;

private:
    static std::uint32_t HeadOf(const char* bytes);
    // The bit a head sets in HeadFilter: most positions of a line are passed over on it alone.
    static std::size_t FilterBitOf(std::uint32_t head);
    // The end of the longest value that stands at `at` in the line, or 0.
    std::size_t MatchEnd(std::string_view line, std::size_t at) const;

    // The values by their first MinLength bytes.
    std::unordered_map<std::uint32_t, std::vector<std::string>> ByHead;
    std::vector<std::uint64_t> HeadFilter = std::vector<std::uint64_t>(64);
};
