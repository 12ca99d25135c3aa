// Line files: read with CR LF, LF or CR ending a line and a NUL ending the content; written with CR LF
// after every line.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "os/Services.h"

// Raises EFOpenError for a file that cannot be opened or read.
[[noreturn]] void ThrowCannotOpen(const Os::FileService& files, const std::string& fileName,
                                  Os::ErrorCode code);

// A file message: `action` "<absolute name>". <system text>.
std::string FileMessage(const Os::FileService& files, const char* action, const std::string& fileName,
                        Os::ErrorCode code);

// Calls `onLine(line)` for each line of a file's content, in order. Line breaks are found with memchr,
// remembering the next CR and the next LF separately, so each byte is looked at about once.
template <class LineHandler> void ForEachLine(std::string_view content, LineHandler onLine) {
    if (content.empty())
        return; // also spares memchr an empty view's null pointer
    const char* const begin = content.data();
    const char* end = begin + content.size();
    if (const void* nul = std::memchr(begin, '\0', content.size()))
        end = static_cast<const char*>(nul);
    const auto next = [end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* nextCr = next(begin, '\r');
    const char* nextLf = next(begin, '\n');
    const char* at = begin;
    while (at < end) {
        if (nextCr < at)
            nextCr = next(at, '\r');
        if (nextLf < at)
            nextLf = next(at, '\n');
        const char* lineEnd = nextCr < nextLf ? nextCr : nextLf;
        onLine(std::string_view(at, static_cast<std::size_t>(lineEnd - at)));
        at = lineEnd;
        if (at < end && *at == '\r')
            ++at;
        if (at < end && *at == '\n')
            ++at;
    }
}

// Gathers content that arrives in pieces into runs of whole lines, so that ForEachLine over each run in
// turn, then over the rest, gives the lines of the whole content.
class TLineJoiner {
public:
    // Takes the next piece; gives the lines it completes (a view valid until the next call).
    std::string_view Add(std::string_view piece);
    // True once a NUL has ended the content: Add has given all of it, later pieces count for nothing.
    bool Ended() const { return NulSeen; }
    // An unfinished last line, or nothing.
    std::string_view Rest() const { return std::string_view(Pending).substr(Given); }

private:
    std::string Pending; // lines given already (the first `Given` bytes), then an unfinished line
    std::size_t Given = 0;
    bool SkipLf = false; // a run ended with CR, so an LF that starts the next piece belongs to it
    bool NulSeen = false;
};

// Calls `onLine(line)` for each line of a file as ForEachLine does for its whole content, holding no
// more of the file than a piece and the line being read; raises EFOpenError.
template <class LineHandler>
void ForEachFileLine(const Os::FileService& files, const std::string& fileName, LineHandler onLine) {
    TLineJoiner joiner;
    const Os::ErrorCode code = files.ReadFileInPieces(fileName, [&](std::string_view piece) {
        ForEachLine(joiner.Add(piece), onLine);
        return !joiner.Ended();
    });
    if (code != 0)
        ThrowCannotOpen(files, fileName, code);
    ForEachLine(joiner.Rest(), onLine);
}

std::vector<std::string> ReadLineFile(const std::string& fileName);
void WriteLineFile(const std::vector<std::string>& lines, const std::string& fileName);
