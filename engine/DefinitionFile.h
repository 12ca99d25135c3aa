// The definition-file format: "name = value" lines, "#" comments in the first column, no other syntax.
#pragma once

#include "engine/LineSplitting.h"
#include "os/Services.h"
#include "util/SecretMask.h"
#include "util/TextRoutines.h"

#include <string>
#include <string_view>
#include <vector>

// Calls `onDefinition(name, value)` when the line is a definition; both are views into the line, the
// value whole, however long.
template <class DefinitionHandler>
void ParseDefinitionLine(std::string_view line, DefinitionHandler onDefinition) {
    if (!line.empty() && line.front() == '#')
        return; // only the very first character makes a comment
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return; // blank lines and lines without "=" add nothing
    onDefinition(TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1)));
}

// The whole content of a definition file, read once and held in blocks of about a mebibyte (so that
// it is copied once, never moved as it grows), a UTF-8 byte-order mark left out and
// UTF-16 converted.
class TDefinitionFileText {
public:
    // Reads the file. Raises EFOpenError when it cannot be read, and an Exception that names the file
    // for a UTF-32 mark, for UTF-16 that does not convert and for a NUL byte (with its line), which text
    // never holds: reading stops there, and nothing of the file is taken.
    TDefinitionFileText(const Os::FileService& files, const TSecretMask& secrets,
                        const std::string& fileName);

    // The number of lines it holds at most: one for each LF, and the last.
    std::size_t LinesAtMost() const { return LineFeeds + 1; }
    std::size_t Size() const { return Bytes; }
    // Calls `onLine(line)` for each line as ForEachLine does for the whole content; a line is a view
    // valid during the call.
    template <class LineHandler> void ForEachLine(LineHandler onLine) const;

private:
    void Append(std::string_view bytes);

    std::vector<std::string> Blocks;
    std::size_t LineFeeds = 0;
    std::size_t Bytes = 0;
};

template <class LineHandler> void TDefinitionFileText::ForEachLine(LineHandler onLine) const {
    TLineJoiner joiner;
    for (const std::string& block : Blocks)
        joiner.Add(block, [&](std::string_view run) { ::ForEachLine(run, onLine); });
    ::ForEachLine(joiner.Rest(), onLine);
}
