// Templates and definition files in UTF-16 (after their byte-order mark): read as the 8-bit text the
// engine works in, and an output written back in UTF-16. A character the 8-bit text cannot hold, an
// unpaired surrogate or a last odd byte is an error that names the file, the line and the column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where the next UTF-16 unit lies: its line and column from 1, lines ended as ForEachLine ends them
// (CR LF, LF or CR), columns counted in UTF-16 units as editors count them.
class TTextPosition {
public:
    // Moves past `units`.
    void Pass(std::u16string_view units);
    std::size_t Line() const { return LineNumber; }
    std::size_t Column() const { return Passed + 1; }

private:
    std::size_t LineNumber = 1;
    std::size_t Passed = 0; // units of the line before the next one
    bool AfterCr = false;   // an LF next ends no further line
};

// A failure of a conversion, kept until it is raised with the file's name.
struct TTextFailure {
    std::size_t line = 0; // 0: none
    std::size_t column = 0;
    std::string what;
    explicit operator bool() const { return line != 0; }
    // Raises it: "File "<name>", line <n>, column <c>: <what>".
    [[noreturn]] void Throw(const std::string& fileName) const;
};

// UTF-16 bytes in, 8-bit text out, as the pieces of a read arrive. A U+0000 ends the content as a NUL
// ends 8-bit text: it is handed on, and nothing after it is looked at.
class TUtf16Decoder {
public:
    explicit TUtf16Decoder(bool bigEndian) : BigEndian(bigEndian) {}

    // The 8-bit text of the next bytes, as far as they hold whole characters; a view valid until the
    // next call. After a failure, the text before it, then nothing.
    std::string_view Add(std::string_view bytes);
    // At the end of the content: an odd byte or the first half of a pair still held is a failure.
    void Finish();
    const TTextFailure& Failure() const { return Failed; }
    // True once nothing more is taken: a failure, or the content ended.
    bool Stopped() const { return Failed || Ended; }

private:
    // Converts the units gathered by Add.
    void Convert();
    // Records the failure `what` (with the unit's code point unless it is 0), at unit `at` of Units.
    void Fail(const char* what, char32_t unit, std::size_t at);

    bool BigEndian;
    bool Ended = false;
    bool HoldsByte = false;
    unsigned char HeldByte = 0;
    bool HoldsHigh = false; // the first half of a pair that the next bytes finish
    char16_t HeldHigh = 0;
    TTextPosition Position;
    TTextFailure Failed;
    std::u16string Units;
    std::string Text;
};

// 8-bit text in, UTF-16 bytes out, the byte-order mark before the first.
class TUtf16Encoder {
public:
    explicit TUtf16Encoder(bool bigEndian) : BigEndian(bigEndian) {}

    // The UTF-16 bytes of `text`, which ends with a whole character; a view valid until the next
    // call. Nothing once the text held bytes that start no character (see Failure).
    std::string_view Encode(std::string_view text);
    const TTextFailure& Failure() const { return Failed; }

private:
    bool BigEndian;
    bool MarkWritten = false;
    TTextPosition Position;
    TTextFailure Failed;
    std::u16string Units;
    std::string Bytes;
};

// The number of UTF-16 units of the 8-bit `text`, as far as it converts.
std::size_t Utf16Length(std::string_view text);
