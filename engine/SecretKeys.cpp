#include "engine/SecretKeys.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 9> SecretWords = {
    "password", "passwd", "pwd", "secret", "token", "credential", "private", "apikey", "api_key"};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

bool IsSecretKey(std::string_view key) {
    std::string lowered(key);
    for (char& c : lowered)
        c = AsciiLower(c);
    for (std::string_view word : SecretWords)
        if (lowered.find(word) != std::string::npos)
            return true;
    return false;
}

std::string ShownValue(std::string_view key, std::string_view value) {
    return std::string((!value.empty() && IsSecretKey(key)) ? MaskedValue : value);
}
