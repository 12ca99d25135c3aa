// Byte-order marks at the start of a template or definition file. Fillvar reads 8-bit text and UTF-16:
// a file that announces UTF-32 is refused, never read as the few bytes before its first NUL.
#pragma once

#include <string>
#include <string_view>

enum class TByteOrderMark { None, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

inline bool IsUtf16(TByteOrderMark mark) {
    return mark == TByteOrderMark::Utf16Le || mark == TByteOrderMark::Utf16Be;
}

// Finds the mark at the start of content that arrives in pieces, as a read hands them over. The first
// bytes are held back until they tell, at most four of them and most often one.
class TByteOrderMarkReader {
public:
    // `keepUtf8Mark`: whether a UTF-8 mark stays part of the content (a template's own bytes) or is
    // left out (a definition file, whose first name it would otherwise begin).
    explicit TByteOrderMarkReader(bool keepUtf8Mark) : KeepUtf8Mark(keepUtf8Mark) {}

    // Takes the next piece and gives the content to pass on: nothing while the start is undecided,
    // then what was held followed by the piece. A view valid until the next call.
    std::string_view Add(std::string_view piece);
    // At the end of the content: decides with the bytes there are and gives those still held.
    std::string_view Finish();
    // True once the start has shown a UTF-32 mark: nothing more is given.
    bool Refused() const;
    // The mark the start has shown; None while undecided. After a UTF-16 mark the content given is
    // the UTF-16 text after it.
    TByteOrderMark Mark() const { return Start; }
    // Raises the failure for a refused file, naming it and its encoding.
    [[noreturn]] void ThrowRefused(const std::string& fileName) const;

private:
    std::string_view Decide(std::string_view content);

    bool KeepUtf8Mark;
    bool Decided = false;
    TByteOrderMark Start = TByteOrderMark::None;
    std::string Held; // the start, while it could still be a mark
};
