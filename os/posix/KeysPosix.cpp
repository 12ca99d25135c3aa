// Key comparison on POSIX: characters decoded by the user's LC_CTYPE locale and compared by towlower;
// bytes that do not decode compare as bytes.
#include "os/Platform.h"

#include <cwchar>
#include <cwctype>

namespace {

// ASCII letters fold by ASCII alone, whatever the locale. The layer keeps this one line of its own, as it
// includes nothing from the folders above it.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Appends the folded form of one key: each decoded character as its lower-case code in four bytes,
// each undecodable byte as a marker and the byte, so distinct inputs never collide.
void AppendFolded(std::string_view key, std::string& folded) {
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < key.size()) {
        const auto byte = static_cast<unsigned char>(key[at]);
        if (byte < 0x80) {
            folded += AsciiLower(key[at]);
            ++at;
            continue;
        }
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, key.data() + at, key.size() - at, &state);
        if (used == 0 || used > key.size() - at) {
            state = std::mbstate_t{};
            folded += '\xFF';
            folded += key[at];
            ++at;
            continue;
        }
        const auto lower = static_cast<std::uint32_t>(std::towlower(static_cast<wint_t>(wide)));
        at += used;
        if (lower < 0x80) {
            folded += static_cast<char>(lower); // a sign such as KELVIN folds onto its ASCII letter
            continue;
        }
        folded += '\xFE';
        for (int shift = 24; shift >= 0; shift -= 8)
            folded += static_cast<char>((lower >> shift) & 0xFF);
    }
}

} // namespace

namespace Os {

std::string FoldedKey(std::string_view key) {
    std::string folded(key);
    bool ascii = true;
    for (char& c : folded) {
        c = AsciiLower(c);
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii)
        return folded; // the common case, lowered in place
    folded.clear();
    AppendFolded(key, folded);
    return folded;
}

} // namespace Os
