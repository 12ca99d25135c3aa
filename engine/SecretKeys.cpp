#include "engine/SecretKeys.h"

#include "util/TextRoutines.h"

#include <array>
#include <cstdint>

namespace {

bool IsWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsLowerCase(char c) {
    return c >= 'a' && c <= 'z';
}

bool IsUpperCase(char c) {
    return c >= 'A' && c <= 'Z';
}

bool SameWord(std::string_view word, std::string_view lowerCase) {
    return word.size() == lowerCase.size() && StartsWithIgnoringCase(word, lowerCase);
}

template <std::size_t N> bool IsOneOf(std::string_view word, const std::array<std::string_view, N>& words) {
    for (std::string_view candidate : words)
        if (SameWord(word, candidate))
            return true;
    return false;
}

constexpr std::array<std::string_view, 12> SecretWords = {
    "password", "passwd", "passphrase", "pass",        "pwd",    "pw",
    "secret",   "token",  "credential", "credentials", "apikey", "privatekey"};
// The letters a secret word begins with, one bit each: most words of a key begin with none of them
// and are passed over without comparing them with the list.
constexpr std::uint32_t SecretInitials = [] {
    std::uint32_t letters = 0;
    for (std::string_view word : SecretWords)
        letters |= 1u << (word.front() - 'a');
    return letters;
}();

bool MayBeSecretWord(std::string_view word) {
    const char first = AsciiLower(word.front());
    return first >= 'a' && first <= 'z' && ((SecretInitials >> (first - 'a')) & 1u) != 0 &&
           IsOneOf(word, SecretWords);
}

// The words after which "key" names a secret key.
constexpr std::array<std::string_view, 8> KeyQualifiers = {"api",    "private",    "secret", "signing",
                                                           "access", "encryption", "master", "ssh"};

// The length of the word that starts at `at`: it ends at a byte that is no letter or digit, or where a
// lower-case letter is followed by an upper-case one.
std::size_t WordLength(std::string_view key, std::size_t at) {
    std::size_t end = at + 1;
    while (end < key.size() && IsWordByte(key[end]) && !(IsLowerCase(key[end - 1]) && IsUpperCase(key[end])))
        ++end;
    return end - at;
}

} // namespace

// Every definition passes through here once: the words are compared in place, without a lowered copy.
bool IsSecretKey(std::string_view key) {
    std::string_view previous;
    for (std::size_t at = 0; at < key.size();) {
        if (!IsWordByte(key[at])) {
            ++at;
            continue;
        }
        const std::string_view word = key.substr(at, WordLength(key, at));
        if (MayBeSecretWord(word) || (SameWord(word, "key") && IsOneOf(previous, KeyQualifiers)))
            return true;
        previous = word;
        at += word.size();
    }
    return false;
}

namespace {
// The value of the entry when its name is `name` without regard to ASCII case.
bool ValueOfNamed(std::string_view entry, std::string_view name, std::string_view& value) {
    if (entry.size() <= name.size() || entry[name.size()] != '=' || !StartsWithIgnoringCase(entry, name))
        return false;
    value = entry.substr(name.size() + 1);
    return true;
}
} // namespace

// Whatever the expansion pairs up, a reference's name lies between two "%" that follow one another;
// every such name is taken, so a value is never left out.
std::vector<std::string_view> ReferencedSecretValues(std::string_view text,
                                                     const std::vector<std::string>& environment) {
    std::vector<std::string_view> values;
    for (std::size_t open = text.find('%'); open != std::string_view::npos;) {
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string_view::npos)
            break;
        const std::string_view name = text.substr(open + 1, close - open - 1);
        if (!name.empty() && IsSecretKey(name))
            for (const std::string& entry : environment)
                if (std::string_view value; ValueOfNamed(entry, name, value))
                    values.push_back(value);
        open = close;
    }
    return values;
}
