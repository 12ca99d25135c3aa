#include "engine/LineFile.h"

#include "engine/OutputStream.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

std::string FileMessage(const Os::FileService& files, const char* action, const std::string& fileName,
                        Os::ErrorCode code) {
    return std::string(action) + " \"" + files.AbsoluteName(fileName) + "\". " + TrimmedErrorText(code);
}

void ThrowCannotOpen(const Os::FileService& files, const std::string& fileName, Os::ErrorCode code) {
    throw EFOpenError(FileMessage(files, "Cannot open file", fileName, code));
}

std::string_view TLineJoiner::Add(std::string_view piece) {
    Pending.erase(0, Given);
    Given = 0;
    if (NulSeen)
        return {};
    if (SkipLf && !piece.empty()) {
        if (piece.front() == '\n')
            piece.remove_prefix(1);
        SkipLf = false;
    }
    if (const void* nul = std::memchr(piece.data(), '\0', piece.size())) {
        piece = piece.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data()));
        NulSeen = true;
    }
    // What was pending holds no line break, so the last one, if any, is in the new piece.
    const std::size_t searchFrom = Pending.size();
    Pending.append(piece);
    std::size_t end = Pending.size();
    if (NulSeen) {
        Given = end;
        return Pending;
    }
    while (end > searchFrom && Pending[end - 1] != '\n' && Pending[end - 1] != '\r')
        --end;
    if (end == searchFrom)
        return {};
    SkipLf = Pending[end - 1] == '\r' && end == Pending.size();
    Given = end;
    return std::string_view(Pending).substr(0, end);
}

std::vector<std::string> ReadLineFile(const std::string& fileName) {
    std::vector<std::string> lines;
    ForEachFileLine(Os::RealFiles(), fileName, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void WriteLineFile(const std::vector<std::string>& lines, const std::string& fileName) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    TOutputStream output(Os::RealFiles(), fileName);
    output.Write(text);
    output.Commit();
}
