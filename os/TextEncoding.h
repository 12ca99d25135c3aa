// UTF-16 and the 8-bit text Fillvar works in: the ANSI code page on Windows, UTF-8 elsewhere. What a
// code page can hold is the system's business, so the conversions live here; the core reads the byte
// order, checks surrogates and tells where a failure lies.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Os {

// How a message names the 8-bit text: "UTF-8", or "the ANSI code page 1252".
std::string EightBitTextName();

// Appends the 8-bit text of `units` (whole characters, no unpaired surrogate) to `text`, never a
// look-alike for a character it cannot hold. Returns units.size(), or the index of the first character
// the 8-bit text cannot hold; then only the characters before it were appended.
std::size_t AppendUtf16AsEightBit(std::u16string_view units, std::string& text);

// Appends the UTF-16 of the 8-bit `text` to `units`. Returns text.size(), or the offset of the first
// byte that starts no character of the 8-bit text; then only the characters before it were appended.
std::size_t AppendEightBitAsUtf16(std::string_view text, std::u16string& units);

} // namespace Os
