#include "engine/SecretKeys.h"

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `word` (lower case) stands in `key` at `at`, letter case aside.
bool WordAt(std::string_view key, std::size_t at, std::string_view word) {
    if (key.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (AsciiLower(key[at + i]) != word[i])
            return false;
    return true;
}

// The secret words that begin with a letter.
bool SecretWordAt(std::string_view key, std::size_t at) {
    switch (AsciiLower(key[at])) {
    case 'p':
        return WordAt(key, at, "password") || WordAt(key, at, "passwd") || WordAt(key, at, "pwd") ||
               WordAt(key, at, "private");
    case 's':
        return WordAt(key, at, "secret");
    case 't':
        return WordAt(key, at, "token");
    case 'c':
        return WordAt(key, at, "credential");
    case 'a':
        return WordAt(key, at, "apikey") || WordAt(key, at, "api_key");
    default:
        return false;
    }
}
} // namespace

// Every definition passes through here once, so it looks for the words in place, without a lowered
// copy, and only where a word's first letter stands.
bool IsSecretKey(std::string_view key) {
    for (std::size_t at = 0; at < key.size(); ++at)
        if (SecretWordAt(key, at))
            return true;
    return false;
}

std::string ShownValue(std::string_view key, std::string_view value) {
    return std::string((!value.empty() && IsSecretKey(key)) ? MaskedValue : value);
}
