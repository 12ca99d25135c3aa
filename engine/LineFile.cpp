#include "engine/LineFile.h"

#include "os/OsServices.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

namespace {
std::string FileMessage(const char* action, const std::string& fileName, Os::ErrorCode code) {
    return std::string(action) + " \"" + Os::AbsoluteName(fileName) + "\". " + TrimmedErrorText(code);
}
} // namespace

std::string ReadFileContent(const std::string& fileName) {
    std::string content;
    if (const Os::ErrorCode code = Os::ReadWholeFile(fileName, content); code != 0)
        throw EFOpenError(FileMessage("Cannot open file", fileName, code));
    return content;
}

void WriteFileContent(const std::string& fileName, std::string_view text) {
    const Os::WriteResult result = Os::WriteWholeFile(fileName, text);
    if (result.outcome == Os::WriteOutcome::CannotCreate)
        throw EFCreateError(FileMessage("Cannot create file", fileName, result.code));
    if (result.outcome == Os::WriteOutcome::ShortWrite)
        throw EWriteError("Stream write error");
}

std::vector<std::string> ReadLineFile(const std::string& fileName) {
    std::vector<std::string> lines;
    ForEachLine(ReadFileContent(fileName), [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void WriteLineFile(const std::vector<std::string>& lines, const std::string& fileName) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    WriteFileContent(fileName, text);
}
