#include "util/TextRoutines.h"

#include "os/Platform.h"

namespace {
bool IsBlankByte(char c) {
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = AsciiLower(c);
    return lowered;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (AsciiLower(text[i]) != AsciiLower(word[i]))
            return false;
    return true;
}

std::string PadRight(std::string_view text, std::size_t width) {
    std::string result(text);
    if (result.size() < width)
        result.append(width - result.size(), ' ');
    return result;
}

std::string_view TrimBlanks(std::string_view text) {
    return TrimWhere(text, IsBlankByte);
}

std::string TrimmedErrorText(unsigned long code) {
    std::string text = Os::ErrorText(static_cast<Os::ErrorCode>(code));
    if (text.size() > 255)
        text.resize(255); // the system text is read into a 256-character buffer
    while (!text.empty() && (IsBlankByte(text.back()) || text.back() == '.'))
        text.pop_back();
    return text;
}
