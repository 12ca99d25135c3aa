/*
 * Builds the message and raises the exception for a file that cannot be used, and cuts a piece of
 * content at its first NUL, noting in NulSeen that the content ends there.
 */
#include "engine/LineFile.h"

#include "engine/StandardStreams.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

std::string FileMessage(const Os::FileService& files, const char* action, const std::string& fileName,
                        Os::ErrorCode code) {
    // A standard stream has no absolute name: it is named as the user wrote it.
    const std::string shown = IsStandardStreamName(fileName) ? fileName : files.AbsoluteName(fileName);
    return std::string(action) + " \"" + shown + "\". " + TrimmedErrorText(code);
}

void ThrowCannotOpen(const Os::FileService& files, const std::string& fileName, Os::ErrorCode code) {
    throw EFOpenError(FileMessage(files, "Cannot open file", fileName, code));
}

std::string_view TLineJoiner::BeforeNul(std::string_view piece) {
    const void* nul = piece.empty() ? nullptr : std::memchr(piece.data(), '\0', piece.size());
    if (nul == nullptr)
        return piece;
    NulSeen = true;
    // The piece "ab\0cd" gives "ab", without the NUL; the view points into the piece's own bytes
    // and lasts no longer than they do.
    return piece.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data()));
}
