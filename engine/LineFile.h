// Line files: read with CR LF, LF or CR ending a line and a NUL ending the content; written with CR LF
// after every line.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "os/OsServices.h"

// The whole content of a file; raises EFOpenError.
std::string ReadFileContent(const std::string& fileName);

// A file message: `action` "<absolute name>". <system text>.
std::string FileMessage(const char* action, const std::string& fileName, Os::ErrorCode code);

// Calls `onLine(line)` for each line of a file's content, in order. Line breaks are found with memchr,
// remembering the next CR and the next LF separately, so each byte is looked at about once.
template <class LineHandler> void ForEachLine(std::string_view content, LineHandler onLine) {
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

std::vector<std::string> ReadLineFile(const std::string& fileName);
void WriteLineFile(const std::vector<std::string>& lines, const std::string& fileName);
