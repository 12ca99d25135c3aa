// Which definitions and environment variables hold secrets, by the words of their names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when a word of the key names a password, token, secret key or credential. Words are split at
// every byte that is not an ASCII letter or digit and where a lower-case letter meets an upper-case one;
// letter case does not matter.
bool IsSecretKey(std::string_view key);

// The values of the secret variables among the NAME=VALUE `environment` entries that a %NAME% reference
// in `text` names (without regard to ASCII case): what expanding `text` may put into it.
std::vector<std::string_view> ReferencedSecretValues(std::string_view text,
                                                     const std::vector<std::string>& environment);
