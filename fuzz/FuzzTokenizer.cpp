// The quote-aware tokenizer over any text and any delimiter and quote sets: it never fails and never
// gives an empty token.
#include "util/StringTokenizer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const bool returnDelimiters = (data[0] & 1) != 0;
    const bool keepQuotes = (data[0] & 2) != 0;
    const std::string delimiters(1, static_cast<char>(data[1]));
    const std::string quotes = std::string(1, static_cast<char>(data[2])) + "\"";
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    const TStringTokenizer tokenizer(text, delimiters, quotes, returnDelimiters, keepQuotes);
    std::size_t total = 0;
    for (int i = 0; i < tokenizer.Count(); ++i) {
        if (tokenizer.Token(i).empty())
            std::abort();
        total += tokenizer.Token(i).size();
    }
    if (total > text.size() || !tokenizer.Token(tokenizer.Count()).empty() || !tokenizer.Token(-1).empty())
        std::abort();
    return 0;
}
