/*
 * Ends the reading of a file: text still held back at the start is released, through the UTF-16
 * decoder if the mark calls for one, and failures are raised with the file's name.
 */
#include "engine/TextReader.h"

std::string_view TTextReader::StartUtf16(std::string_view content) {
    Decoder.emplace(BigEndian());
    return Decoder->Add(content);
}

std::string_view TTextReader::Finish() {
    const std::string_view content = Start.Finish();
    if (!Decoder && !IsUtf16())
        return content;
    // The decoder may not exist yet when the mark is recognised only at the end.
    const std::string_view text = Decoder ? Decoder->Add(content) : StartUtf16(content);
    Decoder->Finish();
    return text;
}

void TTextReader::ThrowIfFailed(const std::string& fileName) const {
    if (Start.Refused())
        Start.ThrowRefused(fileName);
    if (Decoder && Decoder->Failure())
        Decoder->Failure().Throw(fileName);
}
