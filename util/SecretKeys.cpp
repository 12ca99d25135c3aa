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
    return word.size() >= lowerCase.size() &&
           StartsWithIgnoringCase(word.substr(word.size() - lowerCase.size()), lowerCase);
}

// The word without a plural "s", which a word of three letters or more may take (`tokens`, `keys`).
std::string_view Singular(std::string_view word) {
    if (word.size() > 3 && AsciiLower(word.back()) == 's')
        return word.substr(0, word.size() - 1);
    return {};
}

// True when the word, or its singular, is one of `words`.
bool IsOneOf(std::string_view word, std::span<const std::string_view> words) {
    const std::string_view singular = Singular(word);
    for (std::string_view candidate : words)
        if (SameWord(word, candidate) || (!singular.empty() && SameWord(singular, candidate)))
            return true;
    return false;
}

// The words that make a key secret wherever they stand in it.
constexpr std::array<std::string_view, 25> SecretWords = {
    "password",   "passwd",           "passphrase", "pass",       "pwd",
    "pw",         "secret",           "token",      "credential", "cred",
    "pat",        "apikey",           "privatekey", "auth",       "dsn",
    "webhook",    "cookie",           "jwt",        "bearer",     "connstr",
    "connstring", "connectionstring", "salt",       "licensekey", "licencekey"};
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
    return IsAsciiLower(first) && ((SecretInitials >> (first - 'a')) & 1u) != 0 && IsOneOf(word, SecretWords);
}

// Secret words that also count at the end of a longer word, as names run together in upper case have
// them (`PGPASSWORD`, `SQLCMDPASSWORD`, `GITHUBTOKEN`). They are long enough not to end ordinary words.
constexpr std::array<std::string_view, 12> SecretEndings = {
    "password", "passwd",     "passphrase", "secret",     "token",      "credential",
    "apikey",   "privatekey", "secretkey",  "licensekey", "licencekey", "pwd"};
// "pass" ends ordinary words too, and the askpass helpers' program names: at the end of any other word
// it names a password (`DBPASS`).
constexpr std::array<std::string_view, 9> WordsEndingInPass = {
    "bypass", "compass", "encompass", "surpass", "trespass", "overpass", "underpass", "multipass", "askpass"};

bool EndsWithSecretWord(std::string_view word) {
    for (std::string_view ending : SecretEndings)
        if (EndsWithWord(word, ending))
            return true;
    return EndsWithWord(word, "pass") && !IsOneOf(word, WordsEndingInPass);
}

bool EndsInSecretWord(std::string_view word) {
    const std::string_view singular = Singular(word);
    return EndsWithSecretWord(word) || (!singular.empty() && EndsWithSecretWord(singular));
}

// Two words that together name a secret: the second right after one of the first.
struct SecretPair {
    std::string_view second;
    std::span<const std::string_view> firsts;
};
constexpr std::array<std::string_view, 20> KeyQualifiers = {
    "api",    "private", "secret",  "signing", "access",  "encryption", "master", "ssh", "session", "deploy",
    "client", "license", "licence", "account", "storage", "hmac",       "auth",   "app", "gpg",     "pgp"};
constexpr std::array<std::string_view, 2> ConnectionWords = {"connection", "conn"};
constexpr std::array<std::string_view, 2> LicenseWords = {"license", "licence"};
constexpr std::array<SecretPair, 4> SecretPairs = {
    SecretPair{"key", KeyQualifiers}, SecretPair{"string", ConnectionWords},
    SecretPair{"str", ConnectionWords}, SecretPair{"code", LicenseWords}};

bool IsSecondOfPair(std::string_view previous, std::string_view word) {
    for (const SecretPair& pair : SecretPairs) {
        const std::string_view second[] = {pair.second};
        if (IsOneOf(word, second) && IsOneOf(previous, pair.firsts))
            return true;
    }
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

// The word as it counts: without the digits at its ends (`password2`, `2fa`), empty for a number.
std::string_view Stem(std::string_view word) {
    return TrimWhere(word, IsAsciiDigit);
}

bool IsSecretStem(std::string_view previous, std::string_view stem) {
    return IsSecretWord(stem) || EndsInSecretWord(stem) || IsSecondOfPair(previous, stem);
}

// Words whose digits belong to them: the identity service whose settings (`AUTH0_DOMAIN`) are mostly
// no secret.
constexpr std::array<std::string_view, 1> NamesWithDigits = {"auth0"};
constexpr std::array<std::string_view, 1> LoginWord = {"login"};

// What the words of a name tell.
struct NameWords {
    bool secret = false;     // a word is secret
    bool lastSecret = false; // the last word is
    bool login = false;      // a word is "login"
    std::string_view last;   // the last word as written, digits included
};

// Every definition passes through here once: the words are compared in place, without a lowered copy.
NameWords ReadWords(std::string_view key) {
    NameWords words;
    std::string_view previous;
    for (std::size_t at = 0; at < key.size();) {
        if (!IsAsciiAlnum(key[at])) {
            ++at;
            continue;
        }
        const std::string_view word = key.substr(at, WordLength(key, at));
        const std::string_view stem = IsOneOf(word, NamesWithDigits) ? std::string_view() : Stem(word);
        words.lastSecret = !stem.empty() && IsSecretStem(previous, stem);
        words.secret = words.secret || words.lastSecret;
        words.login = words.login || (!stem.empty() && IsOneOf(stem, LoginWord));
        words.last = word;
        previous = stem;
        at += word.size();
    }
    return words;
}

// A login that is a token: one run of 20 bytes or more of letters, digits, "-" and "_", with letters
// and digits both. A login name, an e-mail address, a path, a host or a UUID is none.
bool LooksLikeToken(std::string_view value) {
    if (value.size() < 20)
        return false;
    bool letter = false;
    bool digit = false;
    for (char c : value) {
        if (!IsAsciiAlnum(c) && c != '-' && c != '_')
            return false;
        letter = letter || IsAsciiLetter(c);
        digit = digit || IsAsciiDigit(c);
    }
    const bool uuid =
        value.size() == 36 && value[8] == '-' && value[13] == '-' && value[18] == '-' && value[23] == '-';
    return letter && digit && !uuid;
}

// Long base64: 40 characters or more of the base64 alphabets (line breaks between them allowed), up to
// two "=" at the end, with upper- and lower-case letters and digits, which hex (a commit id) never has.
bool IsLongBase64(std::string_view value) {
    std::size_t characters = 0;
    std::size_t padding = 0;
    bool upper = false;
    bool lower = false;
    bool digit = false;
    for (char c : value) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0 || !(IsAsciiAlnum(c) || c == '+' || c == '/' || c == '-' || c == '_'))
            return false;
        ++characters;
        upper = upper || IsAsciiUpper(c);
        lower = lower || IsAsciiLower(c);
        digit = digit || IsAsciiDigit(c);
    }
    return characters >= 40 && padding <= 2 && upper && lower && digit;
}

constexpr std::array<std::string_view, 3> EncodedDataWords = {"data", "b64", "base64"};

} // namespace

bool IsSecretKey(std::string_view key) {
    return ReadWords(key).secret;
}

bool IsSecretDefinition(std::string_view key, std::string_view value) {
    const NameWords words = ReadWords(key);
    if (words.secret)
        return true;
    if (words.login && LooksLikeToken(value))
        return true;
    for (std::string_view word : EncodedDataWords)
        if (SameWord(words.last, word))
            return IsLongBase64(value);
    return false;
}

bool IsSecretOptionName(std::string_view name) {
    return ReadWords(name).lastSecret;
}

bool IsFolderVariable(std::string_view name) {
    return SameWord(name, "pwd") || SameWord(name, "oldpwd");
}

bool IsSecretVariable(std::string_view name, std::string_view value) {
    return !IsFolderVariable(name) && IsSecretDefinition(name, value);
}
