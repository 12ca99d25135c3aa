// Line files: read with CR LF, LF or CR ending a line and a NUL ending the content; written with CR LF
// after every line.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The whole content of a file; raises EFOpenError.
std::string ReadFileContent(const std::string& fileName);
// Writes `text` as the whole file; raises EFCreateError or EWriteError.
void WriteFileContent(const std::string& fileName, std::string_view text);

// Calls `onLine(line)` for each line of a file's content, in order.
template <class LineHandler>
void ForEachLine(std::string_view content, LineHandler onLine) {
    const std::size_t nul = content.find('\0');
    if (nul != std::string_view::npos)
        content = content.substr(0, nul);
    std::size_t at = 0;
    while (at < content.size()) {
        std::size_t end = at;
        while (end < content.size() && content[end] != '\r' && content[end] != '\n')
            ++end;
        onLine(content.substr(at, end - at));
        at = end;
        if (at < content.size() && content[at] == '\r')
            ++at;
        if (at < content.size() && content[at] == '\n')
            ++at;
    }
}

std::vector<std::string> ReadLineFile(const std::string& fileName);
void WriteLineFile(const std::vector<std::string>& lines, const std::string& fileName);
