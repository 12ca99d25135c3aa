// Which definitions hold secrets: their values are never shown in listings.
#pragma once

#include <string>
#include <string_view>

// What a listing shows in place of a secret value.
inline constexpr std::string_view MaskedValue = "********";

// True when the key, without regard to letter case, names a password, token or other secret.
bool IsSecretKey(std::string_view key);

// The value as a listing may show it: "********" for a non-empty secret.
std::string ShownValue(std::string_view key, std::string_view value);
