#include "engine/SecretKeys.h"

#include "util/TextRoutines.h"

namespace {

bool WordAt(std::string_view key, std::size_t at, std::string_view word) {
    return StartsWithIgnoringCase(key.substr(at), word);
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
