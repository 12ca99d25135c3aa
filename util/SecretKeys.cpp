#include "util/SecretKeys.h"

#include "util/TextRoutines.h"

#include <array>
#include <cstdint>
#include <span>

namespace {

bool SameWord(std::string_view word, std::string_view lowerCase) {
    return word.size() == lowerCase.size() && StartsWithIgnoringCase(word, lowerCase);
}

bool EndsWithWord(std::string_view word, std::string_view lowerCase) {
    return word.size() > lowerCase.size() &&
           StartsWithIgnoringCase(word.substr(word.size() - lowerCase.size()), lowerCase);
}

bool IsOneOf(std::string_view word, std::span<const std::string_view> words) {
    for (std::string_view candidate : words)
        if (SameWord(word, candidate))
            return true;
    return false;
}

// The words that make a key secret wherever they stand in it.
constexpr std::array<std::string_view, 24> SecretWords = {
    "password", "passwd", "passphrase", "pass",        "pwd",        "pw",
    "secret",   "token",  "credential", "credentials", "cred",       "creds",
    "pat",      "apikey", "privatekey", "auth",        "dsn",        "webhook",
    "cookie",   "jwt",    "bearer",     "connstr",     "connstring", "connectionstring"};
// The letters a secret word begins with, one bit each: most words of a key begin with none of them
// and are passed over without comparing them with the list.
constexpr std::uint32_t SecretInitials = [] {
    std::uint32_t letters = 0;
    for (std::string_view word : SecretWords)
        letters |= 1u << (word.front() - 'a');
    return letters;
}();

bool IsSecretWord(std::string_view word) {
    const char first = AsciiLower(word.front());
    return first >= 'a' && first <= 'z' && ((SecretInitials >> (first - 'a')) & 1u) != 0 &&
           IsOneOf(word, SecretWords);
}

// Secret words that also count at the end of a longer word, as names run together in upper case have
// them (`PGPASSWORD`, `SQLCMDPASSWORD`, `GITHUBTOKEN`). They are long enough not to end ordinary words.
constexpr std::array<std::string_view, 11> SecretEndings = {
    "password",    "passwd", "passphrase", "secret",    "token", "credential",
    "credentials", "apikey", "privatekey", "secretkey", "pwd"};
// "pass" ends ordinary words too, and the askpass helpers' program names: at the end of any other word
// it names a password (`DBPASS`).
constexpr std::array<std::string_view, 9> WordsEndingInPass = {
    "bypass", "compass", "encompass", "surpass", "trespass", "overpass", "underpass", "multipass", "askpass"};

bool EndsInSecretWord(std::string_view word) {
    for (std::string_view ending : SecretEndings)
        if (EndsWithWord(word, ending))
            return true;
    return EndsWithWord(word, "pass") && !IsOneOf(word, WordsEndingInPass);
}

// Two words that together name a secret: the second right after one of the first.
struct SecretPair {
    std::string_view second;
    std::span<const std::string_view> firsts;
};
constexpr std::array<std::string_view, 19> KeyQualifiers = {
    "api",    "private", "secret",  "signing", "access", "encryption", "master", "ssh", "session", "deploy",
    "client", "license", "account", "storage", "hmac",   "auth",       "app",    "gpg", "pgp"};
constexpr std::array<std::string_view, 2> ConnectionWords = {"connection", "conn"};
constexpr std::array<SecretPair, 3> SecretPairs = {SecretPair{"key", KeyQualifiers},
                                                   SecretPair{"string", ConnectionWords},
                                                   SecretPair{"str", ConnectionWords}};

bool IsSecondOfPair(std::string_view previous, std::string_view word) {
    for (const SecretPair& pair : SecretPairs)
        if (SameWord(word, pair.second) && IsOneOf(previous, pair.firsts))
            return true;
    return false;
}

// The length of the word that starts at `at`: it ends at a byte that is no letter or digit, or where a
// lower-case letter is followed by an upper-case one.
std::size_t WordLength(std::string_view key, std::size_t at) {
    std::size_t end = at + 1;
    while (end < key.size() && IsAsciiAlnum(key[end]) &&
           !(IsAsciiLower(key[end - 1]) && IsAsciiUpper(key[end])))
        ++end;
    return end - at;
}

} // namespace

// Every definition passes through here once: the words are compared in place, without a lowered copy.
bool IsSecretKey(std::string_view key) {
    std::string_view previous;
    for (std::size_t at = 0; at < key.size();) {
        if (!IsAsciiAlnum(key[at])) {
            ++at;
            continue;
        }
        const std::string_view word = key.substr(at, WordLength(key, at));
        if (IsSecretWord(word) || EndsInSecretWord(word) || IsSecondOfPair(previous, word))
            return true;
        previous = word;
        at += word.size();
    }
    return false;
}

bool IsFolderVariable(std::string_view name) {
    return SameWord(name, "pwd") || SameWord(name, "oldpwd");
}

bool IsSecretVariable(std::string_view name) {
    return !IsFolderVariable(name) && IsSecretKey(name);
}
