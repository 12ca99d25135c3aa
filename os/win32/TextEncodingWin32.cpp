// UTF-16 and the ANSI code page through the system's own tables: WideCharToMultiByte without best-fit
// look-alikes, checked for the default character, and MultiByteToWideChar refusing invalid bytes.
#include "os/TextEncoding.h"

#include <climits>
#include <windows.h>

namespace Os {

namespace {

// Pieces handed to the system at most this long, so a length always fits its int.
constexpr std::size_t MostAtOnce = std::size_t{1} << 24;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// Converts `units` whole, or returns false when a character has no exact form in the code page.
bool ToAnsi(std::u16string_view units, std::string& text) {
    if (units.empty())
        return true;
    const UINT codePage = GetACP();
    // UTF-8 as the ANSI code page holds every character and takes neither flag nor default.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const auto* wide = reinterpret_cast<LPCWCH>(units.data());
    const int length = static_cast<int>(units.size());
    BOOL usedDefault = FALSE;
    const int size =
        WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
    if (size <= 0 || usedDefault)
        return false;
    const std::size_t start = text.size();
    text.resize(start + static_cast<std::size_t>(size));
    const int written = WideCharToMultiByte(CP_ACP, flags, wide, length, text.data() + start, size, nullptr,
                                            utf8 ? nullptr : &usedDefault);
    if (written != size || usedDefault) {
        text.resize(start);
        return false;
    }
    return true;
}

// Converts `bytes` whole, or returns false when they are not text in the code page.
bool FromAnsi(std::string_view bytes, std::u16string& units) {
    if (bytes.empty())
        return true;
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (size <= 0)
        return false;
    const std::size_t start = units.size();
    units.resize(start + static_cast<std::size_t>(size));
    const int written = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), length,
                                            reinterpret_cast<LPWSTR>(units.data() + start), size);
    if (written != size) {
        units.resize(start);
        return false;
    }
    return true;
}

// The end of a piece of at most MostAtOnce units from `at`, never between the halves of a pair.
std::size_t PieceEnd(std::u16string_view units, std::size_t at) {
    if (units.size() - at <= MostAtOnce)
        return units.size();
    std::size_t end = at + MostAtOnce;
    if (IsHighSurrogate(units[end - 1]))
        --end;
    return end;
}

} // namespace

std::string EightBitTextName() {
    return "the ANSI code page " + std::to_string(GetACP());
}

std::size_t AppendUtf16AsEightBit(std::u16string_view units, std::string& text) {
    for (std::size_t at = 0; at < units.size();) {
        const std::size_t end = PieceEnd(units, at);
        if (!ToAnsi(units.substr(at, end - at), text)) {
            // The failure path: one character at a time, to find the first that has no form.
            for (; at < end; ++at) {
                const std::size_t length = IsHighSurrogate(units[at]) && at + 1 < end ? 2 : 1;
                if (!ToAnsi(units.substr(at, length), text))
                    return at;
                at += length - 1;
            }
        }
        at = end;
    }
    return units.size();
}

std::size_t AppendEightBitAsUtf16(std::string_view text, std::u16string& units) {
    for (std::size_t at = 0; at < text.size();) {
        // A piece boundary may cut a double-byte character; the walk below then takes it whole.
        const std::size_t end = text.size() - at <= MostAtOnce ? text.size() : at + MostAtOnce;
        if (FromAnsi(text.substr(at, end - at), units)) {
            at = end;
            continue;
        }
        // The failure path: the shortest run from here that is a character, up to four bytes.
        while (at < end) {
            std::size_t length = 1;
            while (length <= 4 && at + length <= text.size() && !FromAnsi(text.substr(at, length), units))
                ++length;
            if (length > 4 || at + length > text.size())
                return at;
            at += length;
        }
    }
    return text.size();
}

} // namespace Os
