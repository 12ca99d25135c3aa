// UTF-16 and UTF-8, the 8-bit text on POSIX: every character has a UTF-8 form, so only malformed text
// fails.
#include "os/TextEncoding.h"

#include <cstdint>

namespace Os {

namespace {

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Writes the UTF-8 of `c` at `to` and gives the end.
char* PutUtf8(char32_t c, char* to) {
    if (c < 0x80) {
        *to++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *to++ = static_cast<char>(0xC0 | (c >> 6));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *to++ = static_cast<char>(0xE0 | (c >> 12));
        *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *to++ = static_cast<char>(0xF0 | (c >> 18));
        *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return to;
}

// The character that starts at `at` and its length in bytes; length 0 when no well-formed UTF-8
// character starts there (overlong forms, surrogates and values past U+10FFFF are none).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c))
        return 0;
    return length;
}

} // namespace

std::string EightBitTextName() {
    return "UTF-8";
}

std::size_t AppendUtf16AsEightBit(std::u16string_view units, std::string& text) {
    // Room for the longest form, three bytes a unit (a pair takes four for its two), cut to size after.
    const std::size_t start = text.size();
    text.resize(start + 3 * units.size());
    char* to = text.data() + start;
    std::size_t at = 0;
    for (; at < units.size(); ++at) {
        char32_t c = units[at];
        if (c < 0x80) {
            *to++ = static_cast<char>(c);
            continue;
        }
        if (IsHighSurrogate(c) && at + 1 < units.size() && IsLowSurrogate(units[at + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[at + 1] - 0xDC00);
            ++at;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            break;
        }
        to = PutUtf8(c, to);
    }
    text.resize(static_cast<std::size_t>(to - text.data()));
    return at;
}

std::size_t AppendEightBitAsUtf16(std::string_view text, std::u16string& units) {
    // At most one unit a byte, cut to size after.
    const std::size_t start = units.size();
    units.resize(start + text.size());
    char16_t* to = units.data() + start;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            *to++ = byte;
            ++at;
            continue;
        }
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(text, at, c);
        if (length == 0)
            break;
        if (c < 0x10000) {
            *to++ = static_cast<char16_t>(c);
        } else {
            *to++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        at += length;
    }
    units.resize(static_cast<std::size_t>(to - units.data()));
    return at;
}

} // namespace Os
