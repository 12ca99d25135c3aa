/*
 * Finds the leftmost `${...}` with no brace inside, in the form ScanPlaceholders expects of a
 * finder.
 */
#include "util/PlaceholderScan.h"

#include <cstring>

std::optional<PlaceholderMatch> FindKeyPlaceholder(std::string_view text, std::size_t from) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin + from;
    while (at < end) {
        const auto* dollar =
            static_cast<const char*>(std::memchr(at, '$', static_cast<std::size_t>(end - at)));
        // A "$" in the last byte opens nothing, and dollar[1] must stay inside the text.
        if (dollar == nullptr || dollar + 1 >= end)
            return std::nullopt;
        if (dollar[1] == '{') {
            const char* run = dollar + 2;
            const char* stop = run;
            while (stop < end && *stop != '{' && *stop != '}')
                ++stop;
            if (stop < end && *stop == '}') {
                PlaceholderMatch match;
                match.start = static_cast<std::size_t>(dollar - begin);
                match.length = static_cast<std::size_t>(stop + 1 - dollar);
                match.group1 = std::string_view(run, static_cast<std::size_t>(stop - run));
                return match;
            }
        }
        // Resumes right after this "$", not at `stop`: in `${a${b}` the inner placeholder is still
        // found, at 3 with length 4.
        at = dollar + 1;
    }
    return std::nullopt;
}
