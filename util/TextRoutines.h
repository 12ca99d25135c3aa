// Small text routines shared by the loaders and the listing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// ASCII letter case; every other byte stays as it is.
inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// ASCII character classes, whatever the locale: a byte from 128 up is none of them.
inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
inline bool IsAsciiLower(char c) {
    return c >= 'a' && c <= 'z';
}
inline bool IsAsciiLetter(char c) {
    return IsAsciiUpper(c) || IsAsciiLower(c);
}
inline bool IsAsciiAlnum(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

// The text with A to Z lowered, every other byte as it is.
std::string AsciiLowered(std::string_view text);

// True when `text` begins with `word`, ASCII letters compared without regard to case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view word);

// The text followed by blanks up to `width` characters; a longer text is returned whole.
std::string PadRight(std::string_view text, std::size_t width);

// The text without the bytes for which `drop` holds at either end (a view into `text`).
template <typename Predicate> std::string_view TrimWhere(std::string_view text, Predicate drop) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && drop(text[first]))
        ++first;
    while (last > first && drop(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The text without every character of code 32 or less at either end (a view into `text`).
std::string_view TrimBlanks(std::string_view text);

// The system's text for an error code without trailing blanks, line breaks and periods.
std::string TrimmedErrorText(unsigned long code);
