// A placeholder scan: matches are found left to right in the original text, never overlap, and
// replaced text is never searched again. The date pass scans with it; the key pass has a faster scanner
// of its own (engine/UTTemplateEngine.cpp) that keeps the same rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct PlaceholderMatch {
    std::size_t start = 0;  // offset of "$" in the scanned text
    std::size_t length = 0; // the whole placeholder, braces included
    std::string_view group1;
    std::string_view group2;
};

// Appends `text` to `out` with each match replaced. `find(text, from)` gives the leftmost match at or
// after `from`; `replace(match, out)` appends a replacement and returns true, or returns false to keep
// the match as it stands.
template <class Finder, class Replacer>
void ScanPlaceholders(std::string_view text, std::string& out, Finder find, Replacer replace) {
    std::size_t copied = 0;
    std::size_t from = 0;
    while (std::optional<PlaceholderMatch> match = find(text, from)) {
        out.append(text.data() + copied, match->start - copied);
        copied = replace(*match, out) ? match->start + match->length : match->start;
        from = match->start + match->length + (match->length == 0 ? 1 : 0);
    }
    out.append(text.data() + copied, text.size() - copied);
}
