// The content of a template or definition file as the 8-bit text the engine works in. Its start
// decides: 8-bit text and UTF-8 pass as they are, UTF-16 after its mark is converted, UTF-32 refused.
#pragma once

#include "engine/ByteOrderMark.h"
#include "engine/Utf16Text.h"

#include <optional>
#include <string>
#include <string_view>

class TTextReader {
public:
    // `keepUtf8Mark`: as TByteOrderMarkReader takes it.
    explicit TTextReader(bool keepUtf8Mark) : Start(keepUtf8Mark) {}

    // Takes the next piece of the file and gives the 8-bit text to pass on, a view valid until the
    // next call.
    std::string_view Add(std::string_view piece) {
        const std::string_view content = Start.Add(piece);
        if (Decoder)
            return Decoder->Add(content);
        return IsUtf16() ? StartUtf16(content) : content;
    }
    // At the end of the file: the text still held.
    std::string_view Finish();
    // True once reading can stop: the file is refused or failed to convert.
    bool Stopped() const { return Start.Refused() || (Decoder && Decoder->Failure()); }
    // Raises the refusal or the conversion failure, naming the file as it was passed, if there is one.
    void ThrowIfFailed(const std::string& fileName) const;

    // True once the start has shown a UTF-16 mark.
    bool IsUtf16() const { return ::IsUtf16(Start.Mark()); }
    bool BigEndian() const { return Start.Mark() == TByteOrderMark::Utf16Be; }

private:
    std::string_view StartUtf16(std::string_view content);

    TByteOrderMarkReader Start;
    std::optional<TUtf16Decoder> Decoder;
};
