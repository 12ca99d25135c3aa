/*
 * Recognises a byte-order mark at the start of content that arrives in pieces. Add gathers bytes
 * in Held while they could still grow into a mark from the table; then Decide settles Start once,
 * and later pieces pass through unchanged, or are dropped after a UTF-32 mark. Finish has to
 * follow the last piece, or a short start still held would be lost.
 */
#include "engine/ByteOrderMark.h"

#include "util/Exceptions.h"

namespace {

struct MarkForm {
    TByteOrderMark mark;
    std::string_view bytes;
    const char* encoding;
};

// UTF-32 LE before UTF-16 LE: its mark begins with theirs.
constexpr MarkForm Marks[] = {
    {TByteOrderMark::Utf32Le, std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32 LE"},
    {TByteOrderMark::Utf32Be, std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32 BE"},
    {TByteOrderMark::Utf16Le, "\xFF\xFE", "UTF-16 LE"},
    {TByteOrderMark::Utf16Be, "\xFE\xFF", "UTF-16 BE"},
    {TByteOrderMark::Utf8, "\xEF\xBB\xBF", "UTF-8"},
};

// True while `start` may still grow into a mark it does not hold yet.
bool MayBecomeMark(std::string_view start) {
    // A complete mark counts only if a longer one begins with it: FF FE waits for 00 00, EF BB BF
    // does not wait. An empty start matches too.
    for (const MarkForm& form : Marks)
        if (start.size() < form.bytes.size() && form.bytes.substr(0, start.size()) == start)
            return true;
    return false;
}

const MarkForm* MarkAtStart(std::string_view content) {
    for (const MarkForm& form : Marks)
        if (content.substr(0, form.bytes.size()) == form.bytes)
            return &form;
    return nullptr;
}

} // namespace

std::string_view TByteOrderMarkReader::Add(std::string_view piece) {
    if (Decided)
        return Refused() ? std::string_view() : piece;
    if (Held.empty() && !MayBecomeMark(piece))
        return Decide(piece); // the usual case: the first piece tells, and nothing is copied
    Held.append(piece);
    return MayBecomeMark(Held) ? std::string_view() : Decide(Held);
}

// Content that ends after FF FE or FF FE 00 is settled here, as UTF-16 LE.
std::string_view TByteOrderMarkReader::Finish() {
    return Decided ? std::string_view() : Decide(Held);
}

bool TByteOrderMarkReader::Refused() const {
    return Start == TByteOrderMark::Utf32Le || Start == TByteOrderMark::Utf32Be;
}

std::string_view TByteOrderMarkReader::Decide(std::string_view content) {
    Decided = true;
    const MarkForm* form = MarkAtStart(content);
    Start = form != nullptr ? form->mark : TByteOrderMark::None;
    if (Refused())
        return std::string_view();
    // The form is not null here, since Start differs from None only when a mark matched.
    if (IsUtf16(Start) || (Start == TByteOrderMark::Utf8 && !KeepUtf8Mark))
        content.remove_prefix(form->bytes.size());
    return content;
}

// Call only when Refused() is true: with Start at None no form matches and the message names no
// encoding.
void TByteOrderMarkReader::ThrowRefused(const std::string& fileName) const {
    const char* encoding = "";
    for (const MarkForm& form : Marks)
        if (form.mark == Start)
            encoding = form.encoding;
    throw Exception(
        "File \"" + fileName + "\" starts with a " + encoding +
        " byte-order mark: Fillvar reads UTF-8, UTF-16 or ANSI text. Save the file as UTF-8 or ANSI");
}
